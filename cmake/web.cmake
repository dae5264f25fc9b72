# The page's WebAssembly, with Debian's Emscripten. The calculation's errors are C++ exceptions,
# caught inside the module; they are thrown and caught through the glue's JavaScript, not as
# WebAssembly's own exceptions: this Emscripten writes those only in the form that engines have
# deprecated (Firefox warns of it at every load). The module and the command-line program each
# set the environment they run in.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
string(APPEND CMAKE_CXX_FLAGS_INIT " -fexceptions")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -fexceptions")
