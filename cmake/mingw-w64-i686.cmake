# Cross-building the 32-bit Windows program with Debian's mingw-w64 (i686). The -posix
# compilers bring std::thread, which GoogleTest needs; the one import of their thread library
# that Windows XP lacks, GetTickCount64, the program supplies itself
# (platform/win32/win32_newer_functions.cpp). Every program is linked statically, so that it
# needs no DLL beyond Windows' own, and the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(tci_mingw_triplet i686-w64-mingw32)
set(CMAKE_C_COMPILER ${tci_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tci_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${tci_mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${tci_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest and GoogleTest's discovery start each Windows program through Wine, in a throwaway
# prefix of its own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine_run.sh)
