#pragma once
// Where the variables of a formula come from. The workbench supplies its
// data sets ("w%d"), the waveform window its traces ("d%d", "t%d", "sd%d",
// "st%d" and station:channel names). Every source answers the scalar 0 for
// what it does not have, as the language defines.

#include <string_view>

#include "dsp/formula/formula_value.hpp"

namespace kro {

// The four views of a trace a formula can read.
enum class TraceDataView {
    Raw,                // "d%d", "STA:CHAN": raw data over the displayed span
    Processed,          // "t%d", "STA:CHAN:t": the processed samples (filter or formula result)
    SelectedRaw,        // "sd%d", "STA:CHAN:s": raw data inside the selected interval
    SelectedProcessed,  // "st%d", "STA:CHAN:st": processed samples inside the selected interval
};

class FormulaSources {
public:
    virtual ~FormulaSources() = default;
    // Workbench data set k; an empty one or k beyond the data sets: scalar 0.
    virtual FormulaValue data_set(int k) const;
    // Trace number k of the current waveform window in view `view`; a
    // trace that does not exist, a selection outside the span, a missing
    // processed buffer: scalar 0.
    virtual FormulaValue trace(int k, TraceDataView view) const;
    // Whether STA:CHAN names a channel of the current channel list
    // (compared without regard to case), and its data in `view`.
    virtual bool has_channel(std::string_view station, std::string_view channel) const;
    virtual FormulaValue channel(std::string_view station, std::string_view channel, TraceDataView view) const;
};

// Sources with nothing: every variable is the scalar 0.
const FormulaSources& no_formula_sources();

// Data sets from one host, traces and channels from another (either may be
// null: its variables are then the scalar 0). Neither is owned.
class FormulaHostSources final : public FormulaSources {
public:
    FormulaHostSources(const FormulaSources* workbench, const FormulaSources* waveforms)
        : workbench_(workbench), waveforms_(waveforms) {}
    FormulaValue data_set(int k) const override;
    FormulaValue trace(int k, TraceDataView view) const override;
    bool has_channel(std::string_view station, std::string_view channel) const override;
    FormulaValue channel(std::string_view station, std::string_view channel, TraceDataView view) const override;

private:
    const FormulaSources* workbench_;
    const FormulaSources* waveforms_;
};

}  // namespace kro
