# Installation and the Debian package (CPack): the host, its private xml-security-c build,
# the plug-in library, the command-line client and the browser extension's native program in
# /usr/lib/tarn-signing; the allow-list as a configuration file in /etc/tarn-signing; the
# native messaging manifests in the system folders of Chromium, Google Chrome and Firefox
# (written by tarn-sign itself); the extension and the demo page in /usr/share/tarn-signing.
#
#   cmake --build build --target package     -> build/tarn-signing_<version>_<arch>.deb
set(TARN_INSTALL_DIR lib/tarn-signing)
set(_tarn_etc /etc/tarn-signing)
set(_tarn_allow_list tarn-signing-ie.json)

install(TARGETS tarn-signing tarn-signing-browser tarn-sign RUNTIME DESTINATION ${TARN_INSTALL_DIR})
install(TARGETS tarn-signing-plugin-ie LIBRARY DESTINATION ${TARN_INSTALL_DIR})

# The patched xml-security-c goes with the host, which finds it beside itself.
file(GLOB _tarn_xmlsec_libraries "${_xmlsec_real}/lib/libxml-security-c.so.*")
install(FILES ${_tarn_xmlsec_libraries} DESTINATION ${TARN_INSTALL_DIR}/lib)
install(CODE "
    file(RPATH_CHANGE FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TARN_INSTALL_DIR}/tarn-signing\"
         OLD_RPATH \"${_xmlsec_real}/lib\" NEW_RPATH \"\\\$ORIGIN/lib\")")

# The allow-list is read beside the library and the native program; administrators edit the
# copy in /etc. It starts empty: no page is served until one is allowed.
set(_tarn_package_files ${CMAKE_BINARY_DIR}/package-files)
file(MAKE_DIRECTORY ${_tarn_package_files}/link)
file(WRITE ${_tarn_package_files}/${_tarn_allow_list} "{\"allowed_sites\": []}\n")
install(FILES ${_tarn_package_files}/${_tarn_allow_list} DESTINATION ${_tarn_etc})
file(CREATE_LINK ${_tarn_etc}/${_tarn_allow_list} ${_tarn_package_files}/link/${_tarn_allow_list}
     SYMBOLIC)
install(FILES ${_tarn_package_files}/link/${_tarn_allow_list} DESTINATION ${TARN_INSTALL_DIR})

# tarn-sign looks for the host beside its own file, so the command on PATH hands over to it.
file(WRITE ${_tarn_package_files}/tarn-sign
     "#!/bin/sh\nexec /usr/${TARN_INSTALL_DIR}/tarn-sign \"$@\"\n")
install(PROGRAMS ${_tarn_package_files}/tarn-sign DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/docs/tarn-sign.1 DESTINATION share/man/man1)

# The system-wide native messaging manifests, as tarn-sign writes them.
install(CODE "
    execute_process(COMMAND \"$<TARGET_FILE:tarn-sign>\" install-browser --system
                            --root \"\$ENV{DESTDIR}\"
                            --native \"\${CMAKE_INSTALL_PREFIX}/${TARN_INSTALL_DIR}/tarn-signing-browser\"
                    RESULT_VARIABLE _status)
    if(NOT _status EQUAL 0)
        message(FATAL_ERROR \"tarn-sign install-browser failed\")
    endif()")

install(DIRECTORY ${PROJECT_SOURCE_DIR}/browser/extension ${PROJECT_SOURCE_DIR}/browser/demo
        DESTINATION share/tarn-signing)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarn-signing)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "tarn-signing maintainers <maintainers@tarn-signing.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "XML signatures for web pages with a certificate of the user's NSS store")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "XML signatures for web pages with a certificate of the user's NSS store\n\
The signing host, the browser plug-in library, the tarn-sign command-line client and\n\
the browser extension with its native messaging program for Chromium, Google Chrome and\n\
Firefox.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${_xmlsec_real}/lib)
# Keys behind a PIN are unlocked through pinentry; started by a browser, only a graphical one
# can ask.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pinentry-gnome3 | pinentry-qt | pinentry-gtk2 | pinentry")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "chromium | firefox-esr")
file(WRITE ${_tarn_package_files}/conffiles "${_tarn_etc}/${_tarn_allow_list}\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_tarn_package_files}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
