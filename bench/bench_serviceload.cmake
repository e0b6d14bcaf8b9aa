# Load check of the local music service: one stream at full speed, then 32
# streams at once, against 127.0.0.1 only, bounded in time. Run:
#   build/bench/mirelo-service-load
if(TARGET mirelo_testsupport)
  add_executable(mirelo-service-load ${CMAKE_CURRENT_LIST_DIR}/serviceload/main.cpp)
  mirelo_set_warnings(mirelo-service-load)
  target_link_libraries(mirelo-service-load PRIVATE mirelo_testsupport Qt6::Network)
endif()
