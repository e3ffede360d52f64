// A pane's processed series: filters, conversions and formulas.

#include "gui/waveform/trace_pane.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/messenger.hpp"
#include "display/command_map.hpp"
#include "dsp/finite_samples.hpp"
#include "dsp/formula/formula_parser.hpp"

namespace kro {

namespace {

// The samples of a result in single precision, or why they cannot be
// taken: none, an interval that gives no rate, a value beyond the numbers.
template <typename T>
Status result_samples(const std::vector<T>& values, double dx, std::vector<float>& samples) {
    // An empty result is refused before anything else is checked, so the callers' minmax_element
    // always has a first element.
    if (values.empty()) return Status::failure("The formula gives no samples");
    // The callers use 1 / dx as the sample rate, so the reciprocal must be finite too. For
    // example, a subnormal dx such as 1e-310 passes dx > 0, but 1 / dx overflows to infinity.
    if (!std::isfinite(dx) || dx <= 0.0 || !std::isfinite(1.0 / dx))
        return Status::failure("The formula's result has no usable sample interval (dx = " + std::to_string(dx) + ")");
    // Values are narrowed to float first and checked afterwards. A double too large for float
    // becomes infinite in the conversion, and that is caught as well.
    samples.assign(values.begin(), values.end());
    if (!all_finite(std::span<const float>(samples)))
        return Status::failure("The formula's result holds values that are not finite numbers");
    return {};
}

}  // namespace

void TracePane::set_processed(std::vector<float> samples, double rate, double offset, bool filtered, bool formula) {
    // Replacing the samples resets the pyramid built from the previous series along with them.
    processed_ = std::move(samples);
    processed_pyramid_ = {};
    processed_rate_ = rate;
    processed_offset_ = offset;
    filtered_ = filtered;
    formula_trace_ = formula;
    // Nothing is rebuilt here; update() only schedules a repaint with the new series.
    update();
}

Status TracePane::apply_filter(const FilterRecord& record) {
    // The record is stored even when filtering fails below, so filter_ holds the last filter asked
    // for.
    filter_ = record;
    std::vector<float> samples;
    if (Status s = filtered_series(record, samples); !s) return s;
    take_filtered(record, std::move(samples));
    return {};
}

Status TracePane::filtered_series(const FilterRecord& record, std::vector<float>& samples) const {
    // The series is cut afresh from the current span each time, so the filter works on the view
    // data and never on earlier processed samples.
    samples = series();
    if (samples.empty()) return Status::failure("No data to filter on " + channel_.sta + ":" + channel_.chan);
    // Filtering runs at the channel's own rate, and its result is returned unchanged as the
    // status.
    return filter_pane(samples, channel_.sps, record);
}

void TracePane::take_filtered(const FilterRecord& record, std::vector<float> samples) {
    // The record is stored again here because the window calls take_filtered directly, after
    // running filtered_series on another thread.
    filter_ = record;
    // Processed limits are derived from the raw display limits only when none are set; limits
    // already set survive re-filtering.
    if (view_.processed.is_unset()) view_.processed = displayed_limits(view_.raw);
    set_processed(std::move(samples), channel_.sps, 0.0, true, false);
}

void TracePane::set_converted(std::vector<float> samples, int code) {
    // Only the filter type changes, to the conversion code; the rest of filter_ is left as it was.
    filter_.type = code;
    // Unset limits are taken from the samples' minimum and maximum. An empty result leaves them
    // unset, since minmax_element would give end iterators.
    if (view_.processed.is_unset() && !samples.empty()) {
        const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
        view_.processed = {*low, *high};
    }
    // A conversion counts as filtered output, not as a formula, at the channel's rate with no
    // offset.
    set_processed(std::move(samples), channel_.sps, 0.0, true, false);
}

void TracePane::SetFormula(const std::string& formula) {
    formula_ = formula;
    // An empty formula turns the pane back into a plain trace. A non-empty one clears filtered_
    // but keeps the old processed samples until Recalculate replaces them.
    formula_trace_ = !formula_.empty();
    if (formula_trace_) filtered_ = false;
    update();
}

FormulaTraceInput TracePane::formula_input() const {
    FormulaTraceInput in;
    in.number = number_;
    in.sta = channel_.sta;
    in.chan = channel_.chan;
    in.rate = channel_.sps;
    in.span_start = view_.span_start;
    in.span_length = view_.span_length;
    in.data = view_data();
    in.has_selection = interval_.present;
    in.selection_a = interval_.t1;
    in.selection_b = interval_.t2;
    in.processed = processed_;
    in.processed_rate = processed_rate_;
    return in;
}

TraceFormulaResult TracePane::evaluate_formula(const FormulaSources& sources) const {
    return EvaluateFormulaForTrace(formula_, current_trace_name(number_), sources);
}

Status TracePane::take_formula_result(const TraceFormulaResult& result) {
    // A parser failure is passed on as the result's own error text; the pane's series stays as it
    // was.
    if (!result.ok) return Status::failure(result.error);
    std::vector<float> samples;
    if (Status s = result_samples(result.samples, result.dx, samples); !s) return s;
    if (view_.processed.is_unset()) {
        const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
        view_.processed = {*low, *high};
    }
    // The rate is the reciprocal of the interval. For example, dx 0.01 gives 100 samples per
    // second.
    set_processed(std::move(samples), 1.0 / static_cast<double>(result.dx), 0.0, false, true);
    return {};
}

Status TracePane::take_superimposed(const FormulaValue& value) {
    std::vector<float> samples;
    if (Status s = result_samples(value.samples, value.dx, samples); !s) return s;
    // Unlike a formula result, a superimposed value always resets the processed limits to its own
    // extent.
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    view_.processed = {*low, *high};
    // The series is marked neither filtered nor formula, so Recalculate, which returns early for
    // non-formula panes, leaves it alone.
    set_processed(std::move(samples), 1.0 / value.dx, 0.0, false, false);
    return {};
}

void TracePane::Recalculate() {
    // Only formula traces are recalculated; any other pane keeps its processed series.
    if (!formula_trace_) return;
    if (env_.readout) env_.readout("Calculating...");
    const FormulaTraceSources sources =
        env_.formula_sources ? env_.formula_sources() : FormulaTraceSources({formula_input()});
    const TraceFormulaResult result = evaluate_formula(sources);
    // Writing a single space clears the "Calculating..." readout.
    if (env_.readout) env_.readout(" ");
    // On failure the error goes to a message box, and the previous processed series remains.
    if (Status s = take_formula_result(result); !s) show_parser_error(s.message());
}

void TracePane::show_parser_error(const std::string& message) {
    // Without a messenger the error is dropped.
    if (env_.messenger) env_.messenger->message_box(message, "Parser Error", MessageIcon::Error, MessageButtons::Ok);
}

void TracePane::drop_processed() {
    processed_.clear();
    processed_pyramid_ = {};
    // A rate of zero marks the absence of a processed series alongside the empty samples.
    processed_rate_ = 0.0;
    processed_offset_ = 0.0;
    filtered_ = false;
    formula_trace_ = false;
    update();
}

void TracePane::set_show_processed(bool on) {
    view_.show_processed = on;
    update();
}

std::vector<float> TracePane::series() const {
    // The count is truncated, never rounded. For example, 10.5 s at 20 sps gives 210 samples,
    // while 0.04 s at 20 sps gives 0.8, which becomes 0 and an empty series.
    const auto n = static_cast<std::int32_t>(std::trunc(view_.span_length * channel_.sps));
    if (n <= 0) return {};
    // Placed as a load of the span would be: the blocks' first positions
    // depend on where they begin.
    KRODataBlockArray cut;
    return place_on_series(view_blocks(cut), view_.span_start, view_.span_length, n);
}

}  // namespace kro
