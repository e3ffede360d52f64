#pragma once
// The filter record of a channel slot and of a trace pane, and the texts
// of its types as stored. The filtering itself is dsp/pane_filter.hpp.

#include <string>
#include <string_view>

namespace kro {

// Filter types; codes from kFirstConversionCode on name a conversion or a
// simulated instrument (see dsp/conversion.hpp).
enum FilterType : int {
    kBandPass = 0,
    kLowPass = 1,
    kBandReject = 2,
    kHighPass = 3,
    kSpwwss = 4,  // readable from stored filters; has no design
};
inline constexpr int kFirstConversionCode = 1000;

struct FilterRecord {
    float low = 0.0f;   // lower cut-off, Hz
    float high = 5.0f;  // upper cut-off, Hz
    std::string low_text = "0.";   // the texts as the user typed them
    std::string high_text = "5.";
    int type = kBandPass;
    int order = 6;
    bool zero_phase = true;

    bool operator==(const FilterRecord&) const = default;
};

// The record every channel slot starts with: band-pass 0-5 Hz, order 6, zero phase.
FilterRecord default_filter_record();

// "BP", "LP", "BR", "HP" for types 0-3, "SPWWSS" for 4; empty otherwise.
std::string_view filter_type_text(int type);
// The stored type text read back: "BP" 0, "LP" 1, "BR" 2, "HP" 3, "SPWWSS" 4,
// any other text 0.
int filter_type_from_text(std::string_view text);

}  // namespace kro
