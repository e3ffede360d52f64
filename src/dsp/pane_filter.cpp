/*
 * Turns a pane's filter record into a description, a check, and the filtering itself.
 * filter_description formats the record as text. check_filter_record validates at a given rate
 * without changing anything. filter_pane validates, may lower the upper cut-off, and filters a
 * copy of the series, which is written back only when every filtered value is finite. Design,
 * taper and section application come from dsp/butterworth.hpp.
 */
#include "dsp/pane_filter.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/butterworth.hpp"
#include "dsp/conversion_codes.hpp"
#include "dsp/finite_samples.hpp"
#include "dsp/text_numbers.hpp"

namespace kro {

std::string filter_description(const FilterRecord& record, bool has_processed_data) {
    if (!has_processed_data) return "unfilter";
    // Types kBandPass to kHighPass index kLetters in the order B, L, R, H.
    if (record.type >= kBandPass && record.type <= kHighPass) {
        static constexpr char kLetters[] = {'B', 'L', 'R', 'H'};
        const char letter[2] = {kLetters[record.type], '\0'};
        return printf_text("%.4f %.4f %d %1s %1c", static_cast<double>(record.low), static_cast<double>(record.high),
                           record.order, letter, record.zero_phase ? '0' : 'C');
    }
    return std::string(conversion_name(record.type));
}

// Zero, negative or NaN inputs give 0. Example: 10.7 s at 100 sps gives trunc(10) * 100 = 1000;
// 2.5 s at 0.4 sps gives trunc(2 * 0.4) = 0.
long long filter_series_length(double span_seconds, double sps) {
    if (!(span_seconds > 0.0) || !(sps > 0.0)) return 0;
    return static_cast<long long>(std::trunc(std::trunc(span_seconds) * sps));
}

Status check_filter_record(const FilterRecord& record, double sps) {
    // The message names the type's text, or its number when the type has none.
    const std::string_view type = filter_type_text(record.type);
    if (record.type < kBandPass || record.type > kHighPass)
        return Status::failure("The filter type " + std::string(type.empty() ? std::to_string(record.type) : type) +
                               " has no filter design.");
    if (record.order < kMinFilterOrder || record.order > kMaxFilterOrder)
        return Status::failure(printf_text("The filter order %d lies outside 1 to 10.", record.order));
    // The cut-offs are checked at the sampling interval 1/sps, with the upper one as stored.
    return check_cutoffs(type, record.low, record.high, 1.0 / sps);
}

Status filter_pane(std::span<float> series, double sps, const FilterRecord& record) {
    if (record.type >= kFirstConversionCode)
        return Status::failure("A conversion is not a filter design; run the conversion instead.");
    const std::string_view type = filter_type_text(record.type);
    if (record.type < kBandPass || record.type > kHighPass)
        return Status::failure("Filter type " + std::string(type.empty() ? std::to_string(record.type) : type) +
                               " has no design; the data stay unfiltered.");
    if (!(sps > 0.0) || !std::isfinite(sps))
        return Status::failure("Cannot filter: the sampling rate is not a positive number.");

    const double ts = 1.0 / sps;
    float high = record.high;
    // Example: sps 100 and high 60 gives 60 >= 50, so high becomes min(49.9,
    // highest_cutoff(0.01)); an infinite high is kept for check_cutoffs to refuse.
    if (std::isfinite(high) && high >= sps / 2.0)
        high = static_cast<float>(std::min(sps / 2.0 - 0.1, highest_cutoff(ts)));
    if (Status s = check_cutoffs(type, record.low, high, ts); !s)
        return Status::failure("Cannot filter: " + s.message() + " The data stay unfiltered.");
    // An empty series succeeds once the record and rate pass.
    if (series.empty()) return {};
    if (!all_finite<float>(series))
        return Status::failure("Cannot filter: the series holds samples that are not finite numbers; the data stay "
                               "unfiltered.");

    // Filtered aside, so that the series stays as it was when the result
    // is not usable.
    std::vector<float> x(series.begin(), series.end());
    // The mean is summed in double precision before it is subtracted from each float sample.
    double sum = 0.0;
    for (float v : x) sum += v;
    const double mean = sum / static_cast<double>(x.size());
    for (float& v : x) v = static_cast<float>(v - mean);

    // The order is clamped to the design's range, which check_filter_record refuses instead of
    // clamping.
    const int order = std::clamp(record.order, kMinFilterOrder, kMaxFilterOrder);
    taper(x, 5);
    const FilterSections sections = design(order, type, record.low, high, ts);
    apply_sections(x, sections, record.zero_phase);
    // The filtering can overflow float even from finite input; on failure the caller's series is
    // untouched because only the copy was filtered.
    if (!all_finite<float>(x))
        return Status::failure("Cannot filter: the filtered values leave the single-precision range; the data stay "
                               "unfiltered.");
    std::copy(x.begin(), x.end(), series.begin());
    return {};
}

}  // namespace kro
