kro_add_fuzz(afr SOURCES afr_fuzz.cpp DEPS kro_dsp)
