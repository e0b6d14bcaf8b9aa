# The UI documents are compiled into the library holding the controllers, which
# is the backing target of the MireloUi module: the documents, qmllint and
# qmlcachegen know the controllers as the module's own types. The documents
# keep their addresses at the root of the resources (qrc:/main.qml,
# qrc:/Src/...) and are compiled ahead of time by qmlcachegen.
# Included from the folder that makes mirelo_core: the module's generated
# sources must belong to the target's own folder.
set(MIRELO_UI_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${MIRELO_UI_DIR}/qmlfiles.cmake)

set(ui_qml_files)
foreach(file IN LISTS MIRELO_QML_FILES)
  list(APPEND ui_qml_files ${MIRELO_UI_DIR}/${file})
  set_source_files_properties(${MIRELO_UI_DIR}/${file} PROPERTIES QT_RESOURCE_ALIAS ${file})
endforeach()
set(ui_extra_files)
foreach(file IN LISTS MIRELO_QML_EXTRA)
  list(APPEND ui_extra_files ${MIRELO_UI_DIR}/${file})
  set_source_files_properties(${MIRELO_UI_DIR}/${file} PROPERTIES QT_RESOURCE_ALIAS ${file})
endforeach()
set_source_files_properties(
  ${MIRELO_UI_DIR}/Src/BasicConfig/BasicConfig.qml ${MIRELO_UI_DIR}/Src/BasicConfig/AppTheme.qml
  PROPERTIES QT_QML_SINGLETON_TYPE TRUE)

qt_add_qml_module(mirelo_core
  URI MireloUi
  VERSION 1.0
  OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/resources/MireloUi
  NO_PLUGIN
  DEPENDENCIES QtQuick
)
# The module's files are looked up from the root of the resources, where the
# documents live, instead of from :/MireloUi/.
get_target_property(qmldir_content mirelo_core _qt_internal_qmldir_content)
string(REPLACE "prefer :/MireloUi/\n" "prefer :/\n" qmldir_content "${qmldir_content}")
set_target_properties(mirelo_core PROPERTIES _qt_internal_qmldir_content "${qmldir_content}")

qt_target_qml_sources(mirelo_core
  PREFIX /
  QML_FILES ${ui_qml_files}
  RESOURCES ${ui_extra_files}
)

# The module's types register themselves from a static object in a generated
# file that nothing names: every program and test linking the library keeps it.
target_link_options(mirelo_core INTERFACE "LINKER:--undefined=_Z27qml_register_types_MireloUiv")

# Generated code (the documents compiled to C++, the type registration) is not
# held to the project's warning flags. The registration includes the
# controllers' headers by their bare names.
get_target_property(ui_sources mirelo_core SOURCES)
list(FILTER ui_sources INCLUDE REGEX "/\\.rcc/qmlcache/.*\\.cpp$")
set_source_files_properties(${ui_sources} PROPERTIES COMPILE_OPTIONS "-w")
file(GLOB ui_controller_dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
list(FILTER ui_controller_dirs EXCLUDE REGEX "\\.[a-z]+$")
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/mirelo_core_qmltyperegistrations.cpp
  PROPERTIES INCLUDE_DIRECTORIES "${ui_controller_dirs}" COMPILE_OPTIONS "-w")

# Sanitizer builds check the C++ and run the documents as bytecode: compiling
# the documents to C++ ahead of time is what makes the regular build start
# fast, and in these builds it would only add minutes. Working builds may ask
# for the same with MIRELO_QML_BYTECODE_ONLY.
option(MIRELO_QML_BYTECODE_ONLY "Compile the documents to bytecode only" OFF)
if(MIRELO_SANITIZE OR MIRELO_QML_BYTECODE_ONLY)
  set_target_properties(mirelo_core PROPERTIES QT_QMLCACHEGEN_ARGUMENTS "--only-bytecode")
endif()
