// Any text as KRO.INI: parsed with the profile rules, taken into the
// start-up settings (numbered keys, counts, fonts) and edited in memory.
// Nothing may crash, throw or loop beyond what the text holds.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/config.hpp"
#include "core/profile_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kro::ProfileFile ini;
    ini.parse(text);
    const kro::AppSettings settings = kro::load_app_settings(ini, kro::CommandLine{}, "/opt/kro/kro");
    kro::describe_settings(settings);
    kro::travel_time_set_count(ini);
    for (const std::string& section : ini.sections())
        for (const std::string& key : ini.keys(section)) ini.get_int(section, key, 0);
    std::vector<int> widths(8, 1);
    kro::apply_column_widths(ini.get_text("FILESLIST", "HDRSIZE", "", 128), widths);

    ini.set("GODOGRAPH", "N#", "1");
    if (ini.find("GODOGRAPH", "N#") != "1") __builtin_trap();
    ini.replace_section("DIRSMAP", {{"#", "1"}, {"NAME0", "a"}, {"DIR0", "b"}});
    const kro::AppSettings again = kro::load_app_settings(ini, kro::CommandLine{}, "/opt/kro/kro");
    if (again.dirs_map != std::vector<std::pair<std::string, std::string>>{{"a", "b"}}) __builtin_trap();
    ini.remove_key("GODOGRAPH", "N#");
    ini.text();
    return 0;
}
