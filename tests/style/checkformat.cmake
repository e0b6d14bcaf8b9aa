file(GLOB_RECURSE sources
  ${ROOT}/src/*.cpp ${ROOT}/src/*.h
  ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h
  ${ROOT}/services/*.cpp ${ROOT}/services/*.h
  ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h
  ${ROOT}/bench/*.cpp ${ROOT}/bench/*.h)
list(FILTER sources EXCLUDE REGEX "/node_modules/")
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
  RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Files not formatted (run clang-format -i on them):\n${output}")
endif()
