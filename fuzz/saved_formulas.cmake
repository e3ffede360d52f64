kro_add_fuzz(saved_formulas SOURCES saved_formulas_fuzz.cpp DEPS kro_dsp)
