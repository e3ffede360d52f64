/*
 * Gives every formula variable a fallback of the scalar 0. The base class answers 0 for
 * everything. FormulaHostSources splits requests between two non-owned sources: data sets go to
 * the workbench, and traces and channels go to the waveforms.
 */
#include "dsp/formula/formula_sources.hpp"

namespace kro {

FormulaValue FormulaSources::data_set(int) const { return FormulaValue::scalar(0); }
FormulaValue FormulaSources::trace(int, TraceDataView) const { return FormulaValue::scalar(0); }
bool FormulaSources::has_channel(std::string_view, std::string_view) const { return false; }
FormulaValue FormulaSources::channel(std::string_view, std::string_view, TraceDataView) const {
    return FormulaValue::scalar(0);
}

const FormulaSources& no_formula_sources() {
    // A function-local static, so every caller shares one instance, and its construction is made
    // once even when several threads call this first.
    static const FormulaSources none;
    return none;
}

FormulaValue FormulaHostSources::data_set(int k) const {
    // A null workbench falls back to the same scalar 0 the base class gives.
    return workbench_ ? workbench_->data_set(k) : FormulaValue::scalar(0);
}
FormulaValue FormulaHostSources::trace(int k, TraceDataView view) const {
    return waveforms_ ? waveforms_->trace(k, view) : FormulaValue::scalar(0);
}
bool FormulaHostSources::has_channel(std::string_view station, std::string_view channel) const {
    // Short-circuits, so a null waveform source reports that no channel exists.
    return waveforms_ && waveforms_->has_channel(station, channel);
}
FormulaValue FormulaHostSources::channel(std::string_view station, std::string_view channel, TraceDataView view) const {
    return waveforms_ ? waveforms_->channel(station, channel, view) : FormulaValue::scalar(0);
}

}  // namespace kro
