// Any text as an IMS 1.0 bulletin: every event is parsed and loaded into a
// current event over a small station table; no input may crash, and every
// pick made must carry a valid arrival time.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/time.hpp"
#include "exchange/ims_bulletin.hpp"

namespace {

const kro::StationTable& stations() {
    static const kro::StationTable table = [] {
        kro::StationTable t;
        for (const char* name : {"FUR", "KIV", "ARCES"}) {
            kro::CScreenFields& s = t.add_station(0.0);
            s.name = name;
            s.slots[0].name = "HHZ";
            s.slots[1].name = "HHN";
        }
        return t;
    }();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const kro::ImsBulletin bulletin = kro::parse_ims_bulletin(text);
    static const kro::PhaseNameTable names;
    for (const kro::ImsEvent& e : bulletin.events) {
        kro::CurrentEvent event;
        kro::ImsLoadReport report;
        if (!kro::load_ims_event(e, stations(), names, [] { return 1; }, event, report)) continue;
        if (!kro::is_valid_time(event.hypocentre.origin_time)) __builtin_trap();
        for (const kro::SEISMIC_PHASE& p : event.picks)
            if (!kro::is_valid_time(p.time)) __builtin_trap();
    }
    return 0;
}
