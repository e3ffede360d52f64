/*
 * Turns the traces shown in the waveform window into values a formula can read. Each trace can be
 * read as its raw samples or its processed series, or as the part of either that lies inside a
 * selected interval. Any view that cannot be built yields the scalar 0. FormulaTraceSources finds
 * traces by number, or by station and channel ignoring case, and hands data-set numbers to the
 * workbench sources when there are any. Two helpers serve the formula text: one detects words that
 * name t or st views or rand, and one lists the name and caption of each view a formula can read.
 */
#include "display/formula_trace_sources.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/profile_file.hpp"

namespace kro {

namespace {

// The largest view handed to the evaluator (about a day at 200 samples/s),
// as the language's own functions are bounded.
constexpr double kMaxViewSamples = 16777216.0;

// A rate counts only if it is finite, positive and at most kMaxSampleRate, so a zero or NaN rate
// never reaches the divisions below.
bool usable_rate(double rate) { return std::isfinite(rate) && rate > 0.0 && rate <= kMaxSampleRate; }

// A count computed from times and rates, or -1 when it is not a usable one.
long long checked_count(double count) {
    // NaN, infinity, counts below one and counts above kMaxViewSamples all give -1, which each
    // caller turns into the scalar 0.
    if (!std::isfinite(count) || count < 1.0 || count > kMaxViewSamples) return -1;
    return static_cast<long long>(count);
}

FormulaValue raw_view(const FormulaTraceInput& t) {
    if (!usable_rate(t.rate) || !std::isfinite(t.span_length) || !std::isfinite(t.span_start)) return FormulaValue::scalar(0);
    // Sample count of the span at the trace's rate, truncated: 100 samples/s over 30.5 s gives
    // 3050.
    const long long count = checked_count(std::trunc(t.rate * t.span_length));
    if (count < 1) return FormulaValue::scalar(0);
    const std::vector<float> series =
        place_on_series(t.data, t.span_start, t.span_length, static_cast<std::int32_t>(count));
    // The spacing comes from the first block's rate when the data has blocks and that rate is
    // usable, and from the trace's rate otherwise. For example, a trace rate of 100 with a first
    // block at 50 gives dx 0.02.
    const double first_rate = t.data.count() == 0 ? t.rate : t.data.block(0).sps;
    FormulaValue v;
    v.samples.assign(series.begin(), series.end());
    v.dx = usable_rate(first_rate) ? 1.0 / first_rate : 1.0 / t.rate;
    return v;
}

FormulaValue processed_view(const FormulaTraceInput& t) {
    if (t.processed.empty() || !usable_rate(t.processed_rate) || !std::isfinite(t.span_length))
        return FormulaValue::scalar(0);
    // The span length is truncated to whole seconds before the multiplication: 100 samples/s over
    // 30.5 s gives 3000, not 3050.
    const long long count = checked_count(std::trunc(t.processed_rate * std::trunc(t.span_length)));
    if (count < 1) return FormulaValue::scalar(0);
    FormulaValue v;
    // The series is zero-filled to the full count, and only the first min(size, count) processed
    // samples are copied. A short series therefore ends in zeros, and a long one is cut.
    v.samples.assign(static_cast<std::size_t>(count), 0.0);
    const std::size_t n = std::min(t.processed.size(), v.samples.size());
    std::copy(t.processed.begin(), t.processed.begin() + static_cast<std::ptrdiff_t>(n), v.samples.begin());
    v.dx = 1.0 / t.processed_rate;
    return v;
}

FormulaValue selected_raw_view(const FormulaTraceInput& t) {
    if (!t.has_selection || !usable_rate(t.rate) ||
        !selection_inside_span(t.selection_a, t.selection_b, t.span_start, t.span_length))
        return FormulaValue::scalar(0);
    // A selection may be made in either direction; s0 and s1 put its ends in time order.
    const EpochTime s0 = std::min(t.selection_a, t.selection_b);
    const EpochTime s1 = std::max(t.selection_a, t.selection_b);
    // The count includes both ends. At 100 samples/s, with the span starting at 0 and a selection
    // from 1.0 to 2.0 s, it is 200 - 100 + 1 = 101.
    const long long count = checked_count(std::trunc((s1 - t.span_start) * t.rate) -
                                          std::trunc((s0 - t.span_start) * t.rate) + 1.0);
    if (count < 1) return FormulaValue::scalar(0);
    FormulaValue v;
    v.samples.assign(static_cast<std::size_t>(count), 0.0);
    v.dx = 1.0 / t.rate;
    const double width = s1 - s0;
    for (const KRODataBlock& b : t.data.blocks()) {
        if (!usable_rate(b.sps) || b.samples.empty()) continue;
        if (width <= 0.0) {
            // A selection of no length: the sample whose interval holds s0.
            const double k = std::floor((s0 - b.start) * b.sps);
            if (k >= 0.0 && k < static_cast<double>(b.samples.size())) v.samples[0] = b.samples[static_cast<std::size_t>(k)];
            continue;
        }
        // The samples of the block from just before s0 to just after s1,
        // each tested on its own time.
        const double first = std::max(0.0, std::floor((s0 - b.start) * b.sps) - 1.0);
        const double last = std::min(static_cast<double>(b.samples.size()) - 1.0, std::ceil((s1 - b.start) * b.sps) + 1.0);
        if (!(first <= last)) continue;
        for (auto k = static_cast<std::int64_t>(first); k <= static_cast<std::int64_t>(last); ++k) {
            const EpochTime time = b.sample_time(k);
            if (time < s0 || time > s1) continue;
            // Each block sample inside [s0, s1] is placed by its share of the selection width. In
            // the 101-sample example, a sample at 1.5 s goes to index trunc(0.5 * 100 / 1.0) = 50.
            // A later block overwrites an earlier one at the same index, and slots that no sample
            // reaches stay zero.
            const auto index = static_cast<long long>(std::trunc((time - s0) * static_cast<double>(count - 1) / width));
            if (index >= 0 && index < count) v.samples[static_cast<std::size_t>(index)] = b.samples[static_cast<std::size_t>(k)];
        }
    }
    return v;
}

FormulaValue selected_processed_view(const FormulaTraceInput& t) {
    if (!t.has_selection || t.processed.empty() || !usable_rate(t.processed_rate) ||
        !selection_inside_span(t.selection_a, t.selection_b, t.span_start, t.span_length))
        return FormulaValue::scalar(0);
    const EpochTime s0 = std::min(t.selection_a, t.selection_b);
    const EpochTime s1 = std::max(t.selection_a, t.selection_b);
    // Indices into the processed series, counted from the span start at the processed rate. The
    // end is clamped to the last sample, so a selection that starts past the series fails the test
    // below and gives the scalar 0.
    const double first = std::trunc((s0 - t.span_start) * t.processed_rate);
    const double last = std::min(std::trunc((s1 - t.span_start) * t.processed_rate),
                                 static_cast<double>(t.processed.size()) - 1.0);
    if (!(first <= last)) return FormulaValue::scalar(0);
    FormulaValue v;
    v.samples.assign(t.processed.begin() + static_cast<std::ptrdiff_t>(first),
                     t.processed.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    v.dx = 1.0 / t.processed_rate;
    return v;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool is_number_after(std::string_view name, std::size_t prefix) {
    return name.size() > prefix &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix), name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

// Both ends must lie in the span: the start strictly before the span's end, and the end no later
// than it. Non-finite values fail. With a span of 0 to 10, a selection of 2 to 10 passes, but 10
// to 10 fails because s0 < end does not hold.
bool selection_inside_span(EpochTime a, EpochTime b, EpochTime span_start, double span_length) {
    const EpochTime s0 = std::min(a, b), s1 = std::max(a, b);
    const EpochTime end = span_start + span_length;
    if (!std::isfinite(s0) || !std::isfinite(s1) || !std::isfinite(end)) return false;
    return s0 >= span_start && s0 < end && s1 >= span_start && s1 <= end;
}

// A value outside the four views falls through to the scalar 0.
FormulaValue trace_view_value(const FormulaTraceInput& trace, TraceDataView view) {
    switch (view) {
        case TraceDataView::Raw: return raw_view(trace);
        case TraceDataView::Processed: return processed_view(trace);
        case TraceDataView::SelectedRaw: return selected_raw_view(trace);
        case TraceDataView::SelectedProcessed: return selected_processed_view(trace);
    }
    return FormulaValue::scalar(0);
}

FormulaTraceSources::FormulaTraceSources(std::vector<FormulaTraceInput> traces, const FormulaSources* workbench)
    : traces_(std::move(traces)), workbench_(workbench) {}

// Without a workbench, every data set reads as 0.
FormulaValue FormulaTraceSources::data_set(int k) const {
    return workbench_ ? workbench_->data_set(k) : FormulaValue::scalar(0);
}

// The first trace with that number wins; an unknown number reads as 0.
FormulaValue FormulaTraceSources::trace(int k, TraceDataView view) const {
    for (const FormulaTraceInput& t : traces_)
        if (t.number == k) return trace_view_value(t, view);
    return FormulaValue::scalar(0);
}

// Linear search comparing station and channel without regard to case; among duplicates the first
// one wins.
const FormulaTraceInput* FormulaTraceSources::find(std::string_view station, std::string_view channel) const {
    for (const FormulaTraceInput& t : traces_)
        if (iequals(t.sta, station) && iequals(t.chan, channel)) return &t;
    return nullptr;
}

bool FormulaTraceSources::has_channel(std::string_view station, std::string_view channel) const {
    return find(station, channel) != nullptr;
}

FormulaValue FormulaTraceSources::channel(std::string_view station, std::string_view channel, TraceDataView view) const {
    const FormulaTraceInput* t = find(station, channel);
    return t ? trace_view_value(*t, view) : FormulaValue::scalar(0);
}

// Name of pane `number`'s raw view, the same as the d<k> names that window_names() lists.
std::string current_trace_name(int number) { return "d" + std::to_string(number); }

// Splits the text at spaces, tabs and operator characters and lowers each word that starts with a
// letter. It returns true at the first word that is rand, that is t or st followed only by digits
// (t3, st12), or that contains a colon and ends in ":t" or ":st". The colon is not a splitter, so
// "KUR:BHZ:t" stays one word. Words such as "tan" or "t1x" don't match.
bool formula_depends_on_order(std::string_view text) {
    constexpr std::string_view kTerminators = " \t;,+-<>/*%^=()";
    std::size_t i = 0;
    while (i < text.size()) {
        if (kTerminators.find(text[i]) != std::string_view::npos) {
            ++i;
            continue;
        }
        // find_first_of gives npos for the last word, and min turns that into the end of the text.
        const std::size_t end = std::min(text.find_first_of(kTerminators, i), text.size());
        const std::string word = lower(text.substr(i, end - i));
        i = end;
        if (word.empty() || !std::isalpha(static_cast<unsigned char>(word[0]))) continue;
        if (word == "rand" || (word[0] == 't' && is_number_after(word, 1)) || (word.rfind("st", 0) == 0 && is_number_after(word, 2)))
            return true;
        if (word.find(':') != std::string::npos && (ends_with(word, ":t") || ends_with(word, ":st"))) return true;
    }
    return false;
}

// For each pane in order it adds d<k> always. It adds t<k> when the pane has processed data, a
// filter or a formula trace, captioned with the formula, "Filter" or "Processed" in that priority.
// It adds sd<k> when the selection lies in the span, and st<k> next to it only when processed data
// exists. Data sets follow as w0 up to w<data_sets-1>; a data_sets of zero or less adds none.
std::vector<WindowName> window_names(const std::vector<PaneNames>& panes, int data_sets) {
    std::vector<WindowName> names;
    for (const PaneNames& p : panes) {
        const std::string k = std::to_string(p.number);
        const std::string channel = p.sta + ":" + p.chan;
        names.push_back({"d" + k, "Waveform " + channel});
        if (p.has_processed || p.filtered || p.formula_trace)
            names.push_back({"t" + k, p.formula_trace ? p.formula : p.filtered ? "Filter" : "Processed"});
        if (p.selection_inside_span) {
            names.push_back({"sd" + k, "Selected interval " + channel});
            if (p.has_processed) names.push_back({"st" + k, "Selected interval of t" + k});
        }
    }
    for (int w = 0; w < data_sets; ++w) names.push_back({"w" + std::to_string(w), "Data set " + std::to_string(w)});
    return names;
}

}  // namespace kro
