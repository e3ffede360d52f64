#pragma once
// The traces of a waveform window as variables of the formula language:
// "d<k>" (raw data over the displayed span), "t<k>" (the processed
// samples), "sd<k>" (raw data inside the selected interval) and "st<k>"
// (processed samples inside it) of the pane numbered k, and the same four
// views named "STA:CHAN", "STA:CHAN:t", "STA:CHAN:s", "STA:CHAN:st" (the
// first pane showing that channel, station and channel compared without
// regard to case). Everything here works on copies of the panes' data, so
// formulas of several panes can be evaluated at once on other threads.

#include <string>
#include <string_view>
#include <vector>

#include "core/time.hpp"
#include "data/data_block.hpp"
#include "dsp/formula/formula_sources.hpp"
#include "dsp/formula/formula_value.hpp"

namespace kro {

// What the variables of one pane are computed from, copied from the pane.
struct FormulaTraceInput {
    int number = 0;  // the pane's number: k of "d<k>"
    std::string sta;
    std::string chan;
    double rate = 0.0;  // the channel's sampling rate, samples/s
    EpochTime span_start = 0.0;
    double span_length = 0.0;  // s
    KRODataBlockArray data;  // the loaded blocks
    // The selected interval, its ends in either order.
    bool has_selection = false;
    EpochTime selection_a = 0.0, selection_b = 0.0;
    // The processed buffer (empty: none) and its rate, samples/s.
    std::vector<float> processed;
    double processed_rate = 0.0;
};

// The four views of one pane; the scalar 0 where the language says so (no
// data, no processed buffer, no selection or one outside the span) and
// for a view larger than the language's largest result.
//   Raw: trunc(rate x span length) samples, the blocks placed on them as
//     place_on_series does; dx = 1 / the first block's rate (the channel's
//     without blocks).
//   Processed: trunc(processed rate x whole seconds of the span) samples
//     of the buffer (0 past its end); dx = 1 / processed rate.
//   SelectedRaw: for s0 <= s1 inside the span, trunc((s1 - start) rate) -
//     trunc((s0 - start) rate) + 1 samples; the raw sample at time t goes
//     to trunc((t - s0)(count - 1)/(s1 - s0)); dx = 1 / rate.
//   SelectedProcessed: the buffer from trunc((s0 - start) processed rate)
//     to trunc((s1 - start) processed rate) inclusive; dx = 1 / processed rate.
FormulaValue trace_view_value(const FormulaTraceInput& trace, TraceDataView view);

// The variables of a window's panes, and the workbench's data sets when
// one is given (not owned; it must outlive these sources).
class FormulaTraceSources final : public FormulaSources {
public:
    explicit FormulaTraceSources(std::vector<FormulaTraceInput> traces, const FormulaSources* workbench = nullptr);

    FormulaValue data_set(int k) const override;
    FormulaValue trace(int k, TraceDataView view) const override;
    bool has_channel(std::string_view station, std::string_view channel) const override;
    FormulaValue channel(std::string_view station, std::string_view channel, TraceDataView view) const override;

private:
    const FormulaTraceInput* find(std::string_view station, std::string_view channel) const;

    std::vector<FormulaTraceInput> traces_;
    const FormulaSources* workbench_;
};

// The "current" name of a pane: "d<number>".
std::string current_trace_name(int number);

// Whether a formula reads processed samples ("t<k>", "st<k>",
// "STA:CHAN:t", "STA:CHAN:st") or draws random numbers ("rand"): the
// formulas of several panes can then not be evaluated at once on one copy
// of the window, since one pane's result (or the next random number)
// depends on the panes computed before it.
bool formula_depends_on_order(std::string_view text);

// A name the window-name picker offers, with its comment.
struct WindowName {
    std::string name;
    std::string comment;
};

// What the picker lists of one pane.
struct PaneNames {
    int number = 0;
    std::string sta;
    std::string chan;
    bool filtered = false;
    bool formula_trace = false;
    std::string formula;
    bool selection_inside_span = false;
    bool has_processed = false;
};

// The names of the panes in order ("d<k>" "Waveform STA:CHAN"; "t<k>"
// "Filter" or the formula text; "sd<k>" "Selected interval STA:CHAN" and,
// with processed samples, "st<k>" "Selected interval of t<k>"), then
// "w0" .. "w<data_sets - 1>" "Data set <k>".
std::vector<WindowName> window_names(const std::vector<PaneNames>& panes, int data_sets);

// Whether [min(a, b), max(a, b)] lies within the span as the selection
// views require: s0 from the start and before the end, s1 up to the end.
bool selection_inside_span(EpochTime a, EpochTime b, EpochTime span_start, double span_length);

}  // namespace kro
