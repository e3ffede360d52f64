kro_add_fuzz(wfdisc_line SOURCES wfdisc_line_fuzz.cpp DEPS kro_data)
