kro_add_fuzz(ims_bulletin SOURCES ims_bulletin_fuzz.cpp DEPS kro_exchange)
