#pragma once

// In the browser the window draws with WebGL 2, which emscripten gives as OpenGL ES 3.0: there is
// no libepoxy to load desktop OpenGL, and the window's sources include this in its place (the
// browser build puts desktop/webgl/ before the system's headers).
#include <GLES3/gl3.h>
