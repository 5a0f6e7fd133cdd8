# The libraries of the Windows cross build, as imported targets for
#   target_link_libraries(<target> PRIVATE tarn_win_xmlsec tarn_win_log4cplus)
#   tarn_win_openssl    OpenSSL's libcrypto
#   tarn_win_xerces     Xerces-C
#   tarn_win_log4cplus  log4cplus (narrow characters)
#   tarn_win_xmlsec     xml-security-c with the OpenSSL (default) and CryptoAPI providers;
#                       brings the three above
#   tarn_win_system     the Windows system libraries they need
# All are static; scripts/install-deps-windows builds them into one cached prefix per
# library under TARN_WINDOWS_DEPS_DIR (set by cmake/toolchain-i686-w64-mingw32.cmake),
# each reached through a symlink named after the library.
if(NOT TARN_WINDOWS_DEPS_DIR)
    message(FATAL_ERROR "TARN_WINDOWS_DEPS_DIR is not set: configure with "
                        "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake")
endif()

add_library(tarn_win_system INTERFACE)
target_link_libraries(tarn_win_system INTERFACE crypt32 advapi32 ws2_32 rpcrt4 bcrypt gdi32
                                                user32 kernel32)

# _tarn_win_library(<target> <prefix-name> <library-file> <dependency>...)
function(_tarn_win_library target prefix_name library_file)
    set(prefix "${TARN_WINDOWS_DEPS_DIR}/${prefix_name}")
    if(NOT EXISTS "${prefix}/tarn-build.stamp" OR NOT EXISTS "${prefix}/lib/${library_file}")
        message(FATAL_ERROR "${prefix_name} for Windows not found under ${prefix}: "
                            "run scripts/install-deps-windows")
    endif()
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES
        IMPORTED_LOCATION "${prefix}/lib/${library_file}"
        INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include"
        INTERFACE_LINK_LIBRARIES "${ARGN}")
    # Re-run CMake when install-deps-windows points the symlink at another build.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${prefix}/tarn-build.stamp")
    file(REAL_PATH "${prefix}" real_prefix)
    message(STATUS "${prefix_name} (Windows): ${real_prefix}")
endfunction()

_tarn_win_library(tarn_win_openssl openssl libcrypto.a tarn_win_system)
_tarn_win_library(tarn_win_xerces xerces-c libxerces-c.a tarn_win_system)
_tarn_win_library(tarn_win_log4cplus log4cplus liblog4cplus.a tarn_win_system)
_tarn_win_library(tarn_win_xmlsec xml-security-c libxml-security-c.a
                  tarn_win_xerces tarn_win_openssl tarn_win_system)
