// The glTF reader's own code, compiled once here (the library is a single header). Models carry no
// images and are never written, so its image and writing parts are left out (engine/CMakeLists.txt).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
