kro_add_fuzz(tt_curve SOURCES tt_curve_fuzz.cpp DEPS kro_location)
