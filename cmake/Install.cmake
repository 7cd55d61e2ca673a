# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it (`make package`).
# The programs find their shipped data relative to their own folder (bin/../share/vormelle), so an installed tree
# can be moved or packaged without the prefix it was configured with.
include(GNUInstallDirs)

set(VORMELLE_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/vormelle)

foreach(program vormelle vormelle-projection vormelle-tool)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(FILES data/supported_languages.json DESTINATION ${VORMELLE_SHARE_DIR}/data)
install(DIRECTORY web/ DESTINATION ${VORMELLE_SHARE_DIR}/web)
install(FILES docs/IMPORT_TEXT_TEMPLATE.md DESTINATION ${VORMELLE_SHARE_DIR}/docs)

# Desktop integration: the menu entry, the project file type and its icon, the software-centre description.
install(FILES data/desktop/vormelle.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/desktop/vormelle-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME vormelle.xml)
install(FILES data/desktop/org.vormelle.Vormelle.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/hicolor/vormelle.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES data/icons/hicolor/vormelle-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vormelle.png)
endforeach()

# Debian wants a copyright file and a compressed changelog in the package's documentation folder.
set(package_doc_dir ${CMAKE_BINARY_DIR}/package-doc)
file(MAKE_DIRECTORY ${package_doc_dir})
file(COPY_FILE ${CMAKE_SOURCE_DIR}/packaging/copyright ${package_doc_dir}/copyright ONLY_IF_DIFFERENT)
add_custom_command(OUTPUT ${package_doc_dir}/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${package_doc_dir}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${package_doc_dir}/changelog.gz)
install(FILES ${package_doc_dir}/copyright ${package_doc_dir}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vormelle)
# Debian orders "0.1.2~beta" before "0.1.2", as the release that follows the beta must be.
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}~beta")
set(CPACK_PACKAGE_CONTACT "Vormelle developers <maintainers@users.noreply.c-seed-54d00a84.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "theatre surtitles: prepare a play's slides and run them live")
# Lines under 80 characters: the package description is shown as it is written.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Vormelle runs the surtitles of a theatre or opera performance. The operator\n"
  "imports the play script (plain text, OpenDocument, Word, RTF or HTML),\n"
  "Vormelle cuts it into numbered slides, the operator edits them and up to two\n"
  "translations, checks that every slide fits the projection frame, then steps\n"
  "through the performance in time with the actors. The slide is projected full\n"
  "screen on a second display; browser projection and audience pages are served\n"
  "on the local network, and a show-control desk can drive the show over OSC.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A font for the projection, and what desktop integration calls when the package comes and goes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, libfile-mimeinfo-perl")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
