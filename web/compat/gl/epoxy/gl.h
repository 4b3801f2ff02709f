// The web's OpenGL is WebGL 2, which is OpenGL ES 3.0: Emscripten's own headers declare it, and
// no loader is needed (the desktop's <epoxy/gl.h> loads the functions at run time). On the
// include path of the web build only.
#pragma once

#include <GLES3/gl3.h>
