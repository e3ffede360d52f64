kro_add_fuzz(kro_ini SOURCES kro_ini_fuzz.cpp DEPS kro_core)
