# Cross build for 32-bit Windows, the product's own target. Its test
# programs run under 32-bit Wine in a 32-bit prefix of the build tree
# (tools/wine-session.sh); -DKV_NO_RUN=ON builds them without registering
# them (tools/check-win32.sh --build, where no 32-bit program runs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(KV_WINE_LOADER /usr/lib/wine/wine CACHE FILEPATH "32-bit Wine loader")
set(CMAKE_CROSSCOMPILING_EMULATOR ${KV_WINE_LOADER})
