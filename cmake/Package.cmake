# The Debian package (CPack's DEB generator) of what cmake/Install.cmake lays out,
# under /usr. scripts/package builds it in Release, with the tarball beside it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestu-vezuzudi)
set(CPACK_PACKAGE_VENDOR QuorelApps)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "QuorelApps <support@quorelmedia.dk>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "installs and updates the Kestu apps")
# The extended description, in lines short enough for a terminal.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Kestu Vezuzudi installs, updates and removes the Kestu apps of QuorelApps\n"
  "from their signed catalog. Every download is checked before anything is\n"
  "installed: its digest, the app's identity and version, and its seal and\n"
  "notarisation. The new copy replaces the old one in one step.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quorelmedia.dk/)
# The libraries the executable and its modules link come from dpkg-shlibdeps; what
# they load at run time it cannot see: the QML modules the views import, the SVG and
# image plugins (the icons, .icns included), the Wayland platform plugin beside xcb,
# 7-Zip for disk images, and the certificates HTTPS is checked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, qt6-wayland, qt6-image-formats-plugins, libqt6svg6, 7zip, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
