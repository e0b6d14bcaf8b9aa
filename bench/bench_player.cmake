mirelo_add_benchmark(bench_player ${CMAKE_CURRENT_LIST_DIR}/bench_player.cpp)
