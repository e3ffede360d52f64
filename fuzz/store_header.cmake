kro_add_fuzz(store_header SOURCES store_header_fuzz.cpp DEPS kro_data)
