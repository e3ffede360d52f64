// Any bytes as a .arr phase list, read against a small station table and
// the built-in phase names: no line may crash the reader or put a pick
// with a time outside is_valid_time into the list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/time.hpp"
#include "phases/arr_file.hpp"

namespace {

struct Setup {
    kro::StationTable stations;
    kro::PhaseNameTable names;
    Setup() {
        for (const char* name : {"FUR", "AB", "ZUGS"}) {
            kro::CScreenFields& s = stations.add_station(0);
            s.name = name;
            s.slots[0].name = "HHZ";
            s.slots[1].name = "bhn";
        }
        for (const char* phase : {"P", "Pg", "S"}) names.set_curve_available(names.phase_index(phase), true);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Setup setup;
    kro::KROPhases picks;
    kro::ArrReadReport report;
    kro::read_arr_text(std::string_view(reinterpret_cast<const char*>(data), size), setup.stations, setup.names, picks,
                       report);
    for (const kro::SEISMIC_PHASE& p : picks)
        if (!kro::is_valid_time(p.time)) std::abort();
    return 0;
}
