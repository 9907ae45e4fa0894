# The Debian package: `cpack -G DEB` in a release build tree gives
# tarnwick_<version>_amd64.deb; on Windows `cpack` gives an installer (NSIS). Each holds
# everything the install rules install, so a program another part of the tree installs is
# packed without being named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR Vantorel)
set(CPACK_PACKAGE_CONTACT "Vantorel <tarnwick@vantorel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makes TGA images smaller without changing a pixel")
set(CPACK_PACKAGE_HOMEPAGE_URL https://vantorel.example/tarnwick)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT WIN32)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
set(CPACK_STRIP_FILES ON)
# Installed trees are root-owned 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vantorel <tarnwick@vantorel.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tarnwick re-writes Truevision TGA (TARGA) images with run-length-encoded
pixel data. Most images get smaller and every pixel stays exactly as it
was. Files are collected in one list with a file dialog, a recursive folder
scan, drag and drop, or the bundled sample images; the results window shows
each file's size before and after and saves the reduced copies into a folder
of the user's choice.")

if(WIN32)
    set(CPACK_GENERATOR NSIS)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY Tarnwick)
    set(CPACK_PACKAGE_FILE_NAME tarnwick-${PROJECT_VERSION}-windows-x64-setup)
    set(CPACK_NSIS_PACKAGE_NAME Tarnwick)
    set(CPACK_NSIS_DISPLAY_NAME Tarnwick)
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    set(CPACK_NSIS_MUI_FINISHPAGE_RUN tarnwick.exe)
    # The Start-menu entry; the uninstaller NSIS always writes, and removes itself with the rest.
    set(CPACK_PACKAGE_EXECUTABLES tarnwick Tarnwick)
    set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
    # A 64-bit installer for a 64-bit program: it also runs where no 32-bit layer is.
    set(CPACK_NSIS_DEFINES "Target amd64-unicode")
endif()

include(CPack)
