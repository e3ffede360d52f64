kro_add_fuzz(time_text SOURCES time_text_fuzz.cpp DEPS kro_core)
