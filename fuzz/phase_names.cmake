kro_add_fuzz(phase_names SOURCES phase_names_fuzz.cpp DEPS kro_phases)
