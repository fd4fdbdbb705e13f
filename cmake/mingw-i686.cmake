# Cross build for 32-bit Windows on x86 with Debian's mingw-w64 (g++-mingw-w64-i686); the test
# executables run under wine (wine32), which ctest and gtest_discover_tests call as the
# emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(ZAU_MINGW_TRIPLE i686-w64-mingw32)
# The posix thread model: std::call_once and std::mutex need it with GCC 12.
set(CMAKE_C_COMPILER ${ZAU_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZAU_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZAU_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZAU_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# mingw-w64's math.h offers M_PI and the other POSIX constants only on request; glibc's does
# without.
set(CMAKE_C_FLAGS_INIT "-D_USE_MATH_DEFINES")
set(CMAKE_CXX_FLAGS_INIT "-D_USE_MATH_DEFINES")

# The GCC runtime, libstdc++ and winpthread are linked in statically, so that the DLL and the
# test programs need no DLL beyond those Windows itself has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# The tests run in a wine prefix of the build's own (<build>/wine, made by wine on first use or
# by .ci/windows.sh), so that no other user of wine on the machine disturbs them; wine's own
# diagnostics (fixme and warning lines) are off, so that a test's output is the test's.
find_program(ZAU_WINE wine REQUIRED)
find_program(ZAU_ENV env REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZAU_ENV} WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wine ${ZAU_WINE})
