# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (POSIX threads,
# for std::thread), and runs what it builds (the tests, GoogleTest's listing)
# under Wine through cmake/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TVKR_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TVKR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TVKR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TVKR_MINGW}-windres)
# TVKR_WIN_PREFIX: where scripts/windows.sh built wxWidgets and libpng.
set(CMAKE_FIND_ROOT_PATH /usr/${TVKR_MINGW} ${TVKR_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One .exe with no DLLs beside it: the C and C++ runtimes and winpthread
# linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
