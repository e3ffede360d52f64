kro_add_fuzz(phase_path SOURCES phase_path_fuzz.cpp DEPS kro_location)
