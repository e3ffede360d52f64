kro_add_fuzz(arr_file SOURCES arr_file_fuzz.cpp DEPS kro_phases)
