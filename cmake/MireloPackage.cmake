# A Debian package of the program and its two local services:
# scripts/package.sh (cpack in the build folder). The shared libraries it
# needs are found by dpkg-shlibdeps; the QML modules it loads at run time are
# named here, since no library links them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirelo)
set(CPACK_PACKAGE_VENDOR "Mirelo")
set(CPACK_PACKAGE_CONTACT "Mirelo <mirelo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Music player with karaoke lyrics and listening rooms")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY mirelo)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, \
qml6-module-qtquick-window, qml6-module-qtquick-layouts, qml6-module-qtquick-shapes, \
qml6-module-qtquick-dialogs, qml6-module-qtqml, qml6-module-qtqml-workerscript, \
qml6-module-qtqml-models, qml6-module-qt5compat-graphicaleffects, qml6-module-qtmultimedia, \
qml6-module-qt-labs-platform, libqt6multimedia6, fonts-noto-cjk")
include(CPack)
