kro_add_fuzz(earth_model SOURCES earth_model_fuzz.cpp DEPS kro_location)
