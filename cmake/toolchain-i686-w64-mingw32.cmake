# Cross build for 32-bit Windows on Debian 12: MinGW-w64 for i686 with the posix thread
# model, against the static libraries that scripts/install-deps-windows builds under
# ${TARN_DEPS_DIR:-$HOME/.cache/tarn-signing}/windows (one prefix per library, each
# reached through a stable symlink).
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake
# Executables link the C and C++ runtimes and winpthread statically, so an .exe runs
# from its folder alone. Programs have an ordinary main (no -municode).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TARN_MINGW_HOST i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TARN_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARN_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${TARN_MINGW_HOST}-windres)

# The cached dependency prefixes. try_compile projects read this file again without
# the cache, so the folder comes from the environment each time.
if(DEFINED ENV{TARN_DEPS_DIR} AND NOT "$ENV{TARN_DEPS_DIR}" STREQUAL "")
    set(TARN_WINDOWS_DEPS_DIR "$ENV{TARN_DEPS_DIR}/windows")
else()
    set(TARN_WINDOWS_DEPS_DIR "$ENV{HOME}/.cache/tarn-signing/windows")
endif()
set(TARN_WINDOWS_LIBRARIES openssl xerces-c log4cplus xml-security-c)

set(CMAKE_FIND_ROOT_PATH /usr/${TARN_MINGW_HOST})
foreach(_tarn_library IN LISTS TARN_WINDOWS_LIBRARIES)
    list(APPEND CMAKE_FIND_ROOT_PATH "${TARN_WINDOWS_DEPS_DIR}/${_tarn_library}")
endforeach()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees the cross-built libraries only, never the build machine's.
set(_tarn_pkgconfig_dirs)
foreach(_tarn_library IN LISTS TARN_WINDOWS_LIBRARIES)
    list(APPEND _tarn_pkgconfig_dirs "${TARN_WINDOWS_DEPS_DIR}/${_tarn_library}/lib/pkgconfig")
endforeach()
string(REPLACE ";" ":" _tarn_pkgconfig_dirs "${_tarn_pkgconfig_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${_tarn_pkgconfig_dirs}")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# libgcc, libstdc++ and winpthread go into each executable and DLL.
set(_tarn_static_runtime "-static-libgcc -static-libstdc++ -static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_tarn_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_tarn_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_tarn_static_runtime}")

# Type libraries: widl from the toolchain, the Windows .idl files from libwine-dev.
set(TARN_WIDL ${TARN_MINGW_HOST}-widl)
set(TARN_WIDL_FLAGS -I/usr/include/wine/wine/windows -L /usr/lib/i386-linux-gnu/wine/i386-windows)

# Test programs run under Wine.
find_program(TARN_WINE wine)
if(TARN_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TARN_WINE})
endif()
