# The page's WebAssembly, with Debian's Emscripten. Exceptions carry the calculation's errors as
# WebAssembly's own exceptions (no JavaScript trampolines around every call that may throw); the
# module and the command-line program each set the environment they run in.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
string(APPEND CMAKE_CXX_FLAGS_INIT " -fwasm-exceptions")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -fwasm-exceptions")
