kro_add_fuzz(formula SOURCES formula_fuzz.cpp DEPS kro_dsp)
