# Installs the pinned npm packages of PACKAGE_DIR (package.json and
# package-lock.json) into WORK_DIR with "npm ci", preferring the local npm
# cache so that a machine that installed them once builds offline.
#   cmake -DNPM=<npm> -DPACKAGE_DIR=<dir> -DWORK_DIR=<dir> -DCHECK=<path> -DSTAMP=<file> -P NpmCi.cmake
file(MAKE_DIRECTORY "${WORK_DIR}")
file(COPY "${PACKAGE_DIR}/package.json" "${PACKAGE_DIR}/package-lock.json" DESTINATION "${WORK_DIR}")
execute_process(
  COMMAND "${NPM}" ci --prefer-offline --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS "${CHECK}")
  message(FATAL_ERROR
    "Could not install the icon package of ${PACKAGE_DIR} with \"npm ci\" (exit: ${result}).\n"
    "It is needed once from the npm registry, after which the npm cache serves it offline.\n"
    "Alternatively point MIRELO_ICON_PACKAGE_DIR at an installed copy of the package.")
endif()
file(TOUCH "${STAMP}")
