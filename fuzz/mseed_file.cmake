kro_add_fuzz(mseed_file SOURCES mseed_file_fuzz.cpp DEPS kro_data)
