glim_add_benchmark(exif_bench
                   SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/ExifReaderBench.cpp"
                           "${CMAKE_SOURCE_DIR}/tests/model/TiffBlockBuilder.cpp"
                           "${CMAKE_SOURCE_DIR}/tests/model/JpegBuilder.cpp"
                   LIBS model)
