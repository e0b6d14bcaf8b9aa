# Two real players (PlaylistManager and WebSocketClient, audio into the null
# sink) in one room of a mirelo-room started for the run, for three minutes
# with a late join, a song change and a pause; prints how far apart their
# positions are, sampled every 100 ms against the room's position. Run inside
# the test environment (a PulseAudio sink):
#   cd build && . ../scripts/test-env.sh && bench/mirelo-sync-bench [--seconds N]
if(TARGET mirelo-room AND TARGET mirelo_playertest AND TARGET mirelo_roomtestsupport)
  add_executable(mirelo-sync-bench ${CMAKE_CURRENT_LIST_DIR}/syncbench/main.cpp)
  mirelo_set_warnings(mirelo-sync-bench)
  target_link_libraries(mirelo-sync-bench PRIVATE mirelo_playertest mirelo_roomtestsupport)
  target_compile_definitions(mirelo-sync-bench PRIVATE
    MIRELO_BUILD_ROOT="${PROJECT_BINARY_DIR}")
  add_dependencies(mirelo-sync-bench mirelo-room)
endif()
