kro_add_fuzz(poles_zeros SOURCES poles_zeros_fuzz.cpp DEPS kro_dsp)
