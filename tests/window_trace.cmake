# A script prints the same trace with and without a window: runs each FILE both ways and
# compares the output line for line. Run with -DCOALHAUL=... -DFILES=a;b;c
foreach(file ${FILES})
  execute_process(COMMAND ${COALHAUL} scenario ${file} OUTPUT_VARIABLE headless RESULT_VARIABLE a)
  execute_process(COMMAND ${COALHAUL} scenario --window ${file} OUTPUT_VARIABLE windowed
                  RESULT_VARIABLE b ERROR_VARIABLE err)
  if(NOT a EQUAL b)
    message(FATAL_ERROR "${file}: exit status ${a} headless, ${b} in a window (${err})")
  endif()
  if(NOT headless STREQUAL windowed)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/headless.trace "${headless}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/windowed.trace "${windowed}")
    message(FATAL_ERROR "${file}: the trace differs in a window; see headless.trace and "
                        "windowed.trace in ${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  string(LENGTH "${headless}" n)
  if(n LESS 100)
    message(FATAL_ERROR "${file}: too short a trace to compare: ${headless}")
  endif()
endforeach()
