kro_add_fuzz(station_file SOURCES station_file_fuzz.cpp DEPS kro_location)
