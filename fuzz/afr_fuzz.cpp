// AFR tables through both readers, the FAP text of CALIBRATION and the
// counted AFR file of a channel, and a table read through the lookups:
// none may crash or allocate beyond what the text holds.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "dsp/afr.hpp"

namespace {

void look_up(const kro::AfrTable& table) {
    for (double f : {-1.0, 0.0, 0.5, 1.0, 10.0, 1e9, std::numeric_limits<double>::quiet_NaN()}) {
        kro::afr_amplitude_or_zero(table, f);
        kro::afr_amplitude_clamped(table, f);
    }
    for (double f : table.frequency) {
        kro::afr_amplitude_or_zero(table, f);
        kro::afr_amplitude_clamped(table, f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kro::AfrTable fap;
    if (kro::parse_fap_text(text, fap)) look_up(fap);
    kro::AfrTable file;
    if (kro::parse_afr_file_text(text, "fuzz.afr", file)) look_up(file);
    return 0;
}
