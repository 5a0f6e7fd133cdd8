# Third-party libraries, as targets of the same names on every platform:
#   tarn_dep_crypto, tarn_dep_xerces, tarn_dep_log4cplus, tarn_dep_xmlsec
#   and, on Linux only, tarn_dep_nss (the user's certificate store).
# On Linux the Debian packages come from the system and xml-security-c from the cached
# prefix that scripts/install-deps builds.
find_package(Threads REQUIRED)

if(WIN32)
    # The cross-built static libraries of scripts/install-deps-windows.
    include(TarnWindowsDependencies)
    add_library(tarn_dep_crypto INTERFACE)
    target_link_libraries(tarn_dep_crypto INTERFACE tarn_win_openssl)
    add_library(tarn_dep_xerces INTERFACE)
    target_link_libraries(tarn_dep_xerces INTERFACE tarn_win_xerces)
    add_library(tarn_dep_log4cplus INTERFACE)
    target_link_libraries(tarn_dep_log4cplus INTERFACE tarn_win_log4cplus Threads::Threads)
    add_library(tarn_dep_xmlsec INTERFACE)
    target_link_libraries(tarn_dep_xmlsec INTERFACE tarn_win_xmlsec)
    # RapidJSON is headers only, the same for every target: Debian's, outside the find root,
    # reached through a folder of its own so that no other header of the build machine is.
    find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    set(_tarn_rapidjson_dir ${CMAKE_BINARY_DIR}/rapidjson-include)
    file(MAKE_DIRECTORY ${_tarn_rapidjson_dir})
    file(CREATE_LINK ${RAPIDJSON_INCLUDE_DIR}/rapidjson ${_tarn_rapidjson_dir}/rapidjson SYMBOLIC)
    add_library(tarn_dep_rapidjson INTERFACE)
    target_include_directories(tarn_dep_rapidjson SYSTEM INTERFACE ${_tarn_rapidjson_dir})
    return()
endif()

find_package(PkgConfig REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
pkg_check_modules(XERCES REQUIRED IMPORTED_TARGET xerces-c)
pkg_check_modules(LOG4CPLUS REQUIRED IMPORTED_TARGET log4cplus)
pkg_check_modules(NSS REQUIRED IMPORTED_TARGET nss)

add_library(tarn_dep_crypto INTERFACE)
target_link_libraries(tarn_dep_crypto INTERFACE OpenSSL::Crypto)
add_library(tarn_dep_xerces INTERFACE)
target_link_libraries(tarn_dep_xerces INTERFACE PkgConfig::XERCES)
add_library(tarn_dep_log4cplus INTERFACE)
target_link_libraries(tarn_dep_log4cplus INTERFACE PkgConfig::LOG4CPLUS Threads::Threads)
add_library(tarn_dep_nss INTERFACE)
target_link_libraries(tarn_dep_nss INTERFACE PkgConfig::NSS)

# The cached prefix: $TARN_DEPS_DIR, else ~/.cache/tarn-signing; install-deps keeps
# the symlink "xml-security-c" there pointing at the build that matches its inputs.
if(DEFINED ENV{TARN_DEPS_DIR} AND NOT "$ENV{TARN_DEPS_DIR}" STREQUAL "")
    set(_tarn_deps_dir "$ENV{TARN_DEPS_DIR}")
else()
    set(_tarn_deps_dir "$ENV{HOME}/.cache/tarn-signing")
endif()
set(TARN_XMLSEC_PREFIX "${_tarn_deps_dir}/xml-security-c" CACHE PATH
    "Prefix of the xml-security-c build made by scripts/install-deps")
find_library(XMLSEC_LIBRARY NAMES xml-security-c PATHS ${TARN_XMLSEC_PREFIX}/lib NO_DEFAULT_PATH)
if(NOT XMLSEC_LIBRARY)
    message(FATAL_ERROR "xml-security-c (built with NSS) not found under "
                        "${TARN_XMLSEC_PREFIX}: run scripts/install-deps")
endif()
get_filename_component(_xmlsec_real "${TARN_XMLSEC_PREFIX}" REALPATH)
add_library(tarn_dep_xmlsec INTERFACE)
target_include_directories(tarn_dep_xmlsec SYSTEM INTERFACE ${_xmlsec_real}/include)
target_link_libraries(tarn_dep_xmlsec INTERFACE ${XMLSEC_LIBRARY} tarn_dep_xerces
                                                tarn_dep_crypto tarn_dep_nss)
target_link_options(tarn_dep_xmlsec INTERFACE "-Wl,-rpath,${_xmlsec_real}/lib")
# Re-run CMake when install-deps points the symlink at another build.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${TARN_XMLSEC_PREFIX}/tarn-build.stamp")
message(STATUS "xml-security-c: ${_xmlsec_real}")
