kro_add_fuzz(mseed_record SOURCES mseed_record_fuzz.cpp DEPS kro_data)
# libmseed reads every input as well: the reference the reader is compared with.
target_include_directories(fuzz_mseed_record PRIVATE ${KRO_MSEED_INCLUDE_DIR})
target_link_libraries(fuzz_mseed_record PRIVATE ${KRO_MSEED_LIBRARY})
