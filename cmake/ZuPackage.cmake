# The program installed as a desktop program (GNU install folders) and packed
# as a Debian package:
#   cmake --install build --prefix /usr        (DESTDIR=... for a staging folder)
#   bash scripts/zu.sh package                 (build/package/zu_<version>_<arch>.deb)
# Everything the program reads at run time is inside its program file; the
# updater is carried inside it too and is not installed on its own.
include(GNUInstallDirs)

# The desktop-entry id: the names of the desktop file, metainfo file and icon.
set(ZU_APP_ID example.zuzivi.ZuZIvi)

install(TARGETS ZuZIvi zu-naming-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/${ZU_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/${ZU_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Drawn by tools/pictures (cmake --build build --target pictures).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zu)
set(CPACK_PACKAGE_VENDOR "The Zu developers")
set(CPACK_PACKAGE_CONTACT "The Zu developers <zu@zuzivi.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "naming assistant for Chinese baby and company names")
# The summary above is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zu (宝宝取名) proposes Chinese given names for a baby from its surname, birth
date, hour and sex, reads a picked name aloud, copies it to the clipboard and
shows its analysis and score. It also blends a parent's given name into the
baby's, puts a generation character into every name, proposes company names
and scores any name typed. A built-in naming service makes it work offline.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The libraries it links, found by dpkg-shlibdeps; then what it loads or reads
# without linking: the speech data, a font with the Chinese characters, Qt's
# own texts in Chinese.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "espeak-ng-data, fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates, qt6-wayland")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
