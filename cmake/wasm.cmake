# WebAssembly with Debian's Emscripten; the programs and tests run under node.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# Exceptions carry the calculation's errors; node runs the result synchronously, and standard
# input and output are the process's own.
string(APPEND CMAKE_CXX_FLAGS_INIT " -fexceptions")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT
       " -fexceptions -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1"
       " -sNODERAWFS=1 -sEXIT_RUNTIME=1")
