# Load check of the room server: 200 members in 20 rooms for a minute on
# 127.0.0.1, with chat, heartbeats and progress broadcasts; reports the
# server's CPU and memory and any message lost to a live member. Run:
#   build/bench/mirelo-room-load [--clients N] [--rooms N] [--seconds N] [--nodes 2]
# (--nodes 2: two nodes sharing their rooms through a redis-server of their own)
if(TARGET mirelo-room)
  add_executable(mirelo-room-load ${CMAKE_CURRENT_LIST_DIR}/roomload/main.cpp)
  mirelo_set_warnings(mirelo-room-load)
  target_link_libraries(mirelo-room-load PRIVATE Qt6::Network Qt6::WebSockets)
  target_compile_definitions(mirelo-room-load PRIVATE
    MIRELO_ROOM_BINARY="$<TARGET_FILE:mirelo-room>")
  add_dependencies(mirelo-room-load mirelo-room)
endif()
