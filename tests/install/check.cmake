# Installs the build into a fresh prefix and checks that a player gets exactly the game, its
# window module, its desktop entry and its icons, that the game finds its libraries and its
# module, and that the entry and the icons fit together.
# cmake -DBUILD_DIR=... -DPREFIX=... -DLIBDIR=lib -P check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}): ${err}")
endif()

set(expected
    bin/coalhaul
    ${LIBDIR}/coalhaul/coalhaul-window.so
    share/applications/coalhaul.desktop
    share/icons/hicolor/256x256/apps/coalhaul.png
    share/icons/hicolor/64x64/apps/coalhaul.png)

# Nothing more than those: tests, benchmarks and libraries stay out.
file(STRINGS ${BUILD_DIR}/install_manifest.txt installed)
set(relative)
foreach(f ${installed})
  file(RELATIVE_PATH r ${PREFIX} ${f})
  list(APPEND relative ${r})
endforeach()
list(SORT relative)
set(sorted_expected ${expected})
list(SORT sorted_expected)
if(NOT relative STREQUAL sorted_expected)
  message(FATAL_ERROR "installed files differ:\n  got      ${relative}\n  expected ${sorted_expected}")
endif()
foreach(f ${expected})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "missing after install: ${f}")
  endif()
endforeach()
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${PREFIX}/bin/coalhaul
     MODULES ${PREFIX}/${LIBDIR}/coalhaul/coalhaul-window.so UNRESOLVED_DEPENDENCIES_VAR missing_libs)
if(missing_libs)
  message(FATAL_ERROR "the installed game cannot find: ${missing_libs}")
endif()
# The installed game finds its window module where the install put it, and only a windowed run
# loads it: asked for a window that cannot be had here, a headless script goes on and says why.
# (SDL's dummy driver draws nothing, so no GL driver is started for this.)
execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy
                        ${PREFIX}/bin/coalhaul scenario --window -
                INPUT_FILE ${CMAKE_CURRENT_LIST_DIR}/one_frame.scn
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(err MATCHES "window cannot be loaded")
  message(FATAL_ERROR "the installed game does not find its window module: ${err}")
endif()

# The entry must start the installed program by name and name the installed icon.
file(READ ${PREFIX}/share/applications/coalhaul.desktop entry)
set(entry "\n${entry}")
foreach(line "[Desktop Entry]" "Type=Application" "Exec=coalhaul" "Icon=coalhaul" "Terminal=false"
             "Categories=Game;Simulation;")
  string(FIND "${entry}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "coalhaul.desktop has no line '${line}'")
  endif()
endforeach()

# PNG signature, then the IHDR chunk: width, height, 8-bit depth, colour type 6 (RGBA).
foreach(size 256 64)
  set(png ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/coalhaul.png)
  file(READ ${png} header LIMIT 26 HEX)
  math(EXPR side "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${side}" 2 -1 side)
  string(LENGTH "${side}" n)
  math(EXPR pad "8 - ${n}")
  string(REPEAT "0" ${pad} zeros)
  set(side "${zeros}${side}")
  set(want "89504e470d0a1a0a0000000d49484452${side}${side}0806")
  if(NOT header STREQUAL want)
    message(FATAL_ERROR "${png} is not a ${size}x${size} RGBA PNG: header ${header}")
  endif()
endforeach()
