# Runs qmllint over main.qml and every document under Src/.
file(GLOB_RECURSE documents RELATIVE ${ROOT} ${ROOT}/Src/*.qml)
list(PREPEND documents main.qml)
execute_process(
  COMMAND ${QMLLINT} --unqualified disable ${documents}
  WORKING_DIRECTORY ${ROOT}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "qmllint found problems:\n${output}")
endif()
