kro_add_fuzz(map_gmt_text SOURCES map_gmt_text_fuzz.cpp DEPS kro_map)
