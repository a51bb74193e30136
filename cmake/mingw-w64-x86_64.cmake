# Cross-builds for 64-bit Windows with mingw-w64 (posix threads) against the
# static libraries that scripts/windows-deps builds, and runs what it builds
# (build steps and tests) under Wine through scripts/wine-env.
#
#   cmake --preset windows -DRAVELLINE_WIN_DEPS="$(scripts/windows-deps)"
#   cmake --build --preset windows && ctest --preset windows
#   scripts/wine-env stop      (the Wine server the build started stays up)
#
# RAVELLINE_WIN_DEPS may also come from the environment variable of that name.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RAVELLINE_WIN_DEPS "" CACHE PATH "Prefix of the cross-built libraries (printed by scripts/windows-deps)")
if(NOT RAVELLINE_WIN_DEPS AND DEFINED ENV{RAVELLINE_WIN_DEPS})
  set(RAVELLINE_WIN_DEPS "$ENV{RAVELLINE_WIN_DEPS}" CACHE PATH
    "Prefix of the cross-built libraries (printed by scripts/windows-deps)" FORCE)
endif()
if(NOT EXISTS "${RAVELLINE_WIN_DEPS}/lib/pkgconfig/cairo.pc")
  message(FATAL_ERROR "RAVELLINE_WIN_DEPS ('${RAVELLINE_WIN_DEPS}') is not a prefix of cross-built libraries. "
    "Configure with: cmake --preset windows -DRAVELLINE_WIN_DEPS=\"$(scripts/windows-deps)\"")
endif()
# try_compile projects read this file again and need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RAVELLINE_WIN_DEPS)

set(RAVELLINE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RAVELLINE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RAVELLINE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${RAVELLINE_MINGW_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${RAVELLINE_MINGW_TRIPLET}-objdump CACHE FILEPATH "objdump for Windows binaries")

# Libraries, headers and packages only from the cross prefix and the mingw-w64
# runtime; programs (pkg-config, objdump) from the build machine.
set(CMAKE_FIND_ROOT_PATH "${RAVELLINE_WIN_DEPS}" /usr/${RAVELLINE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the prefix's .pc files, never the build machine's, and
# answers for static linking (private libraries and flags included).
set(ENV{PKG_CONFIG_LIBDIR} "${RAVELLINE_WIN_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments to supply to pkg-config")

# Everything links statically, the C and C++ runtimes and winpthreads
# included: the module and the tests need no DLL beside the system's.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# Programs built here run under Wine in a private prefix; wine-env starts its
# server away from the caller's pipes first.
get_filename_component(RAVELLINE_WINE_ENV "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-env" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${RAVELLINE_WINE_ENV};run")
