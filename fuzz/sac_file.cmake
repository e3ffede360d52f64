kro_add_fuzz(sac_file SOURCES sac_file_fuzz.cpp DEPS kro_data)
