kro_add_fuzz(map_pnt SOURCES map_pnt_fuzz.cpp DEPS kro_map)
