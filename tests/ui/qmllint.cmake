# Runs qmllint over every document of the UI with the build's module
# (-DIMPORTS=<build>/resources), and checks that no document under Src/ is
# missing from the list the build compiles.
include(${ROOT}/qmlfiles.cmake)
file(GLOB_RECURSE present RELATIVE ${ROOT} ${ROOT}/Src/*.qml ${ROOT}/Src/*.js ${ROOT}/Src/*qmldir)
set(listed ${MIRELO_QML_FILES} ${MIRELO_QML_EXTRA})
list(REMOVE_ITEM present ${listed})
if(present)
  message(FATAL_ERROR "Not listed in resources/qmlfiles.cmake: ${present}")
endif()
# Every check at warning level except two: "compiler" lists each binding the
# QML compiler leaves to the interpreter (a figure, not a fault), and
# "controls-sanity" holds Qt Quick Controls' own implementation rules.
set(levels)
foreach(check alias deferred-property-id deprecated import inheritance-cycle multiline-strings
    multiple-attached-objects plugin property required signal type unqualified unused-imports with)
  list(APPEND levels --${check} warning)
endforeach()
execute_process(
  COMMAND ${QMLLINT} -I ${IMPORTS} ${levels} ${MIRELO_QML_FILES}
  WORKING_DIRECTORY ${ROOT}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "qmllint found problems:\n${output}")
endif()
