# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, so std::thread and friends work), linked statically: the programs
# need no DLL but Windows' own.
#
# KELMIRA_WINDOWS_PREFIX: where scripts/windows.sh installs the cross-built
# GLFW, GLEW, Dear ImGui, stb and GoogleTest; find_package and pkg-config
# look there and in MinGW's own folder only, never in the host's /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(kelmira_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${kelmira_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kelmira_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${kelmira_mingw}-windres)

if(NOT KELMIRA_WINDOWS_PREFIX)
  get_filename_component(KELMIRA_WINDOWS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../../build-windows/deps/prefix" ABSOLUTE)
endif()
# try_compile projects read this file again: hand them the prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELMIRA_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${kelmira_mingw} ${KELMIRA_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The prefix's .pc files alone.
set(ENV{PKG_CONFIG_LIBDIR} "${KELMIRA_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# No libgcc, libstdc++ or winpthread DLL to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine (scripts/windows.sh sets WINEPREFIX).
find_program(KELMIRA_WINE wine)
if(KELMIRA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELMIRA_WINE})
endif()
