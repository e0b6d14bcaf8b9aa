# The reference for the start-up figure: a bare Qt Quick window.
add_executable(mirelo-minimal-quick ${CMAKE_CURRENT_LIST_DIR}/minimalquick/main.cpp)
mirelo_set_warnings(mirelo-minimal-quick)
target_link_libraries(mirelo-minimal-quick PRIVATE Qt6::Gui Qt6::Qml Qt6::Quick)
