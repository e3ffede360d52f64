/*
 * Maps the five filter type codes to their stored texts and back, and gives the default record.
 */
#include "data/filter_record.hpp"

namespace kro {

FilterRecord default_filter_record() { return FilterRecord{}; }

std::string_view filter_type_text(int type) {
    switch (type) {
        case kBandPass: return "BP";
        case kLowPass: return "LP";
        case kBandReject: return "BR";
        case kHighPass: return "HP";
        case kSpwwss: return "SPWWSS";
        default: return {};
    }
}

int filter_type_from_text(std::string_view text) {
    for (int type : {kBandPass, kLowPass, kBandReject, kHighPass, kSpwwss})
        if (text == filter_type_text(type)) return type;
    // Any text matching none of the five names, an empty one included, reads back as band-pass.
    return kBandPass;
}

}  // namespace kro
