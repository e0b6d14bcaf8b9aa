# Runs qmllint over every document of the UI, and checks that no document
# under Src/ is missing from the list the build compiles.
include(${ROOT}/qmlfiles.cmake)
file(GLOB_RECURSE present RELATIVE ${ROOT} ${ROOT}/Src/*.qml ${ROOT}/Src/*.js ${ROOT}/Src/*qmldir)
set(listed ${MIRELO_QML_FILES} ${MIRELO_QML_EXTRA})
list(REMOVE_ITEM present ${listed})
if(present)
  message(FATAL_ERROR "Not listed in resources/qmlfiles.cmake: ${present}")
endif()
execute_process(
  COMMAND ${QMLLINT} --unqualified disable ${MIRELO_QML_FILES}
  WORKING_DIRECTORY ${ROOT}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "qmllint found problems:\n${output}")
endif()
