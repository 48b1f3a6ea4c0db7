# `cpack` in a Release build folder makes the program's package: a Debian package of the
# Linux program (its dependencies read off the shared libraries it links), or a zip of the
# portable Windows program with the README and the licence.
set(CPACK_PACKAGE_NAME larkspan)
set(CPACK_PACKAGE_VENDOR "The Larkspan developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "back up and restore the Google Chrome profile")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Larkspan is one small window that copies the whole Google Chrome data folder\n"
    "(bookmarks, history, settings, extensions, every profile) into backup folders\n"
    "named after the moment, lists them with their sizes, and deletes or restores\n"
    "them. It ends Chrome before it copies. An unfinished backup is never listed,\n"
    "and a restore that stops half way leaves the data folder as it was.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME larkspan-${PROJECT_VERSION}-windows-x64)
    # One folder in the zip: the program writes its backups and setting beside itself.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    install(TARGETS larkspan_windows larkspan_console RUNTIME DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LARKSPAN_MAINTAINER})
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # The Windows program is stripped when linked; this one when packaged.
    set(CPACK_STRIP_FILES ON)
    # 0644 and 0755 for the control files, as dpkg-deb would give them.
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
