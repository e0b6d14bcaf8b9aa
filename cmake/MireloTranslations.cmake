# The English translation: translations/mirelo_en.ts, written with Qt's
# lupdate and Linguist, is compiled by lrelease into the resources of the UI
# library at qrc:/i18n/mirelo_en.qm. The target mirelo_lupdate brings the .ts
# up to date with the texts of the sources (new texts then wait for their
# translation: the test tst_translations fails until every one has one).
find_program(MIRELO_LRELEASE NAMES lrelease-qt6 lrelease
  HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin REQUIRED)
find_program(MIRELO_LUPDATE NAMES lupdate-qt6 lupdate
  HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin)

set(MIRELO_TS_FILE ${PROJECT_SOURCE_DIR}/translations/mirelo_en.ts)
# The folders lupdate reads; the test runs it on the same ones.
set(MIRELO_TR_SOURCES ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/resources)

function(mirelo_add_translations target)
  set(qm ${CMAKE_CURRENT_BINARY_DIR}/i18n/mirelo_en.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/i18n
    COMMAND ${MIRELO_LRELEASE} -silent -nounfinished ${MIRELO_TS_FILE} -qm ${qm}
    DEPENDS ${MIRELO_TS_FILE}
    VERBATIM)
  qt_add_resources(${target} mirelo_translations
    PREFIX /i18n
    BASE ${CMAKE_CURRENT_BINARY_DIR}/i18n
    FILES ${qm})
endfunction()

if(MIRELO_LUPDATE)
  add_custom_target(mirelo_lupdate
    COMMAND ${MIRELO_LUPDATE} -silent -locations none -no-obsolete
            -extensions cpp,h,qml,js ${MIRELO_TR_SOURCES} -ts ${MIRELO_TS_FILE}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    VERBATIM)
endif()
