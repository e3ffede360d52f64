kro_add_fuzz(settings_tree SOURCES settings_tree_fuzz.cpp DEPS kro_core)
