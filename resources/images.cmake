# The pictures under qrc:/image/ are made at build time by mirelo_imagegen
# (tools/imagegen): outline icons rasterised from the MingCute icon set (npm
# package pinned in tools/icons) and the pictures drawn by the tool itself.
set(MIRELO_ICON_TABLE ${PROJECT_SOURCE_DIR}/tools/imagegen/icons.txt)
set(MIRELO_ICON_PACKAGE_DIR "" CACHE PATH
  "An installed mingcute_icon npm package; empty: installed into the build tree with npm ci")

if(MIRELO_ICON_PACKAGE_DIR)
  if(NOT EXISTS ${MIRELO_ICON_PACKAGE_DIR}/svg)
    message(FATAL_ERROR "MIRELO_ICON_PACKAGE_DIR (${MIRELO_ICON_PACKAGE_DIR}) holds no svg folder")
  endif()
  set(MIRELO_ICON_SVG_DIR ${MIRELO_ICON_PACKAGE_DIR}/svg)
  set(MIRELO_ICON_STAMP)
else()
  find_program(MIRELO_NPM npm)
  if(NOT MIRELO_NPM)
    message(FATAL_ERROR
      "npm was not found; it installs the icon set the pictures are made from. "
      "Run scripts/install-deps.sh (Debian packages nodejs and npm).")
  endif()
  set(MIRELO_ICON_NPM_DIR ${PROJECT_BINARY_DIR}/icons)
  set(MIRELO_ICON_SVG_DIR ${MIRELO_ICON_NPM_DIR}/node_modules/mingcute_icon/svg)
  set(MIRELO_ICON_STAMP ${MIRELO_ICON_NPM_DIR}/installed.stamp)
  add_custom_command(
    OUTPUT ${MIRELO_ICON_STAMP}
    COMMAND ${CMAKE_COMMAND} -DNPM=${MIRELO_NPM} -DPACKAGE_DIR=${PROJECT_SOURCE_DIR}/tools/icons
      -DWORK_DIR=${MIRELO_ICON_NPM_DIR} -DCHECK=${MIRELO_ICON_SVG_DIR} -DSTAMP=${MIRELO_ICON_STAMP}
      -P ${PROJECT_SOURCE_DIR}/cmake/NpmCi.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/icons/package.json
      ${PROJECT_SOURCE_DIR}/tools/icons/package-lock.json ${PROJECT_SOURCE_DIR}/cmake/NpmCi.cmake
    COMMENT "Installing the icon set (npm ci)"
    VERBATIM)
endif()

# Outputs: every picture of the icon table plus the drawn ones.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MIRELO_ICON_TABLE})
file(STRINGS ${MIRELO_ICON_TABLE} icon_lines REGEX "^[^#].*\\.png")
set(MIRELO_IMAGE_NAMES touxi.jpg qovicon.png tray_icon_mac.png radeveve.ico isplaying.gif)
foreach(line IN LISTS icon_lines)
  string(REGEX MATCH "^[^ \t]+" picture "${line}")
  list(APPEND MIRELO_IMAGE_NAMES ${picture})
endforeach()

set(MIRELO_IMAGE_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated/image)
set(MIRELO_IMAGE_FILES)
foreach(name IN LISTS MIRELO_IMAGE_NAMES)
  list(APPEND MIRELO_IMAGE_FILES ${MIRELO_IMAGE_DIR}/${name})
endforeach()

add_custom_command(
  OUTPUT ${MIRELO_IMAGE_FILES}
  COMMAND mirelo_imagegen --table ${MIRELO_ICON_TABLE} --icons ${MIRELO_ICON_SVG_DIR}
    --out ${MIRELO_IMAGE_DIR}
  DEPENDS mirelo_imagegen ${MIRELO_ICON_TABLE} ${MIRELO_ICON_STAMP}
  COMMENT "Making the pictures under qrc:/image/"
  VERBATIM)

set_source_files_properties(${MIRELO_IMAGE_FILES} PROPERTIES GENERATED TRUE)
qt_add_resources(mirelo_core "images"
  PREFIX "/"
  BASE ${CMAKE_CURRENT_BINARY_DIR}/generated
  FILES ${MIRELO_IMAGE_FILES})

# A look at every picture: cmake --build build --target image_contact_sheet
add_custom_target(image_contact_sheet
  COMMAND mirelo_imagegen --out ${MIRELO_IMAGE_DIR}
    --sheet ${PROJECT_BINARY_DIR}/image-contact-sheet.png
  DEPENDS ${MIRELO_IMAGE_FILES}
  COMMENT "Writing ${PROJECT_BINARY_DIR}/image-contact-sheet.png"
  VERBATIM)
