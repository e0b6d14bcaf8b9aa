mirelo_add_benchmark(bench_lyrics ${CMAKE_CURRENT_LIST_DIR}/bench_lyrics.cpp)
