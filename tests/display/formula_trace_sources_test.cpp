// The four views of a pane as formula variables, on small block fixtures.

#include "display/formula_trace_sources.hpp"

#include <gtest/gtest.h>

namespace kro {
namespace {

// Builds one data block fixture from a start time, a rate and samples that are moved in.
KRODataBlock block(EpochTime start, double sps, std::vector<float> samples) {
    KRODataBlock b;
    b.start = start;
    b.sps = sps;
    b.samples = std::move(samples);
    return b;
}

// Four samples per second over [100, 102): quarter seconds are exact.
FormulaTraceInput trace(std::vector<KRODataBlock> blocks) {
    // Fixture pane number 3 on FUR:HHZ. The blocks are appended in the order given, and the
    // processed buffer stays empty, so processed views give scalar 0 unless a test fills it.
    FormulaTraceInput t;
    t.number = 3;
    t.sta = "FUR";
    t.chan = "HHZ";
    t.rate = 4.0;
    t.span_start = 100.0;
    t.span_length = 2.0;
    for (auto& b : blocks) t.data.append(std::move(b));
    return t;
}

// Shorthand for an expected value: its samples and their spacing dx.
FormulaValue values(std::vector<double> samples, double dx) { return FormulaValue{std::move(samples), dx}; }

// Samples are compared exactly as vectors and dx with EXPECT_DOUBLE_EQ; the label names the
// failing case.
void expect_value(const FormulaValue& got, const FormulaValue& expected, const char* what) {
    EXPECT_EQ(got.samples, expected.samples) << what;
    EXPECT_DOUBLE_EQ(got.dx, expected.dx) << what;
}

// The scalar 0 that every view returns when it has nothing to give.
const FormulaValue kZero = FormulaValue::scalar(0);

TEST(FormulaTraceViews, RawDataOverTheSpan) {
    struct Case {
        const char* what;
        FormulaTraceInput input;
        FormulaValue expected;
    };
    // A rate of 0 gives scalar 0 even with a block present.
    FormulaTraceInput no_rate = trace({block(100.0, 4.0, {1, 2})});
    no_rate.rate = 0.0;
    // 0.2 s at 4 per second is 0.8 of a sample, so there is nothing to return.
    FormulaTraceInput short_span = trace({block(100.0, 4.0, {1, 2})});
    short_span.span_length = 0.2;
    // The raw view always has span_length * rate = 8 samples: a longer block is cut and gaps stay
    // 0. In the case with 8 per second, dx comes from the first block (0.125), and the block at
    // 101 lands at (101 - 100) * 7 / 2 = 3.5, truncated to index 3.
    const std::vector<Case> cases = {
        {"one block filling the span", trace({block(100.0, 4.0, {1, 2, 3, 4, 5, 6, 7, 8, 9})}),
         values({1, 2, 3, 4, 5, 6, 7, 8}, 0.25)},
        // (100.5 - 100) * 7 / 2 = 1.75: the second block starts at index 1.
        {"gap between blocks", trace({block(100.0, 4.0, {1}), block(100.5, 4.0, {5, 6}), block(101.5, 4.0, {9})}),
         values({1, 5, 6, 0, 0, 9, 0, 0}, 0.25)},
        // (99 - 100) * 7 / 2 = -3.5, truncated to -3: samples 3.. from index 0.
        {"block beginning before the span", trace({block(99.0, 4.0, {1, 2, 3, 4, 5})}),
         values({4, 5, 0, 0, 0, 0, 0, 0}, 0.25)},
        {"block after the span", trace({block(102.5, 4.0, {1, 2})}), values({0, 0, 0, 0, 0, 0, 0, 0}, 0.25)},
        {"interval of the first block", trace({block(100.0, 8.0, {1, 2}), block(101.0, 4.0, {3})}),
         values({1, 2, 0, 3, 0, 0, 0, 0}, 0.125)},
        {"no blocks: the channel's interval", trace({}), values({0, 0, 0, 0, 0, 0, 0, 0}, 0.25)},
        {"no sampling rate", no_rate, kZero},
        {"span shorter than a sample", short_span, kZero},
    };
    for (const Case& c : cases) expect_value(trace_view_value(c.input, TraceDataView::Raw), c.expected, c.what);
}

TEST(FormulaTraceViews, ProcessedSamples) {
    struct Case {
        const char* what;
        std::vector<float> processed;
        double rate;
        double span_length;
        FormulaValue expected;
    };
    // The length counts whole seconds of the span times the rate. A span of 2.9 s at 4 per second
    // keeps 8 of 10 samples, 2 s at 2 per second pads 3 samples to 4, and a 0.5 s span has no
    // whole second, giving scalar 0.
    const std::vector<Case> cases = {
        {"whole seconds of the span", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4.0, 2.9, values({1, 2, 3, 4, 5, 6, 7, 8}, 0.25)},
        {"short buffer padded with 0", {1, 2, 3}, 2.0, 2.0, values({1, 2, 3, 0}, 0.5)},
        {"no buffer", {}, 4.0, 2.0, kZero},
        {"no rate", {1, 2}, 0.0, 2.0, kZero},
        {"span under one second", {1, 2}, 4.0, 0.5, kZero},
    };
    for (const Case& c : cases) {
        // Starting without blocks lets only the processed buffer feed the view.
        FormulaTraceInput t = trace({});
        t.processed = c.processed;
        t.processed_rate = c.rate;
        t.span_length = c.span_length;
        expect_value(trace_view_value(t, TraceDataView::Processed), c.expected, c.what);
    }
}

TEST(FormulaTraceViews, SelectedInterval) {
    struct Case {
        const char* what;
        bool present;
        EpochTime a, b;
        FormulaValue raw;
        FormulaValue processed;
    };
    // Raw samples 1..8 at 100, 100.25, ...; processed 10..80 at 4 per second.
    const std::vector<Case> cases = {
        // count = trunc(4) - trunc(1) + 1 = 4; processed indexes 1..4.
        {"inside the span", true, 100.25, 101.0, values({2, 3, 4, 5}, 0.25), values({20, 30, 40, 50}, 0.25)},
        {"ends in either order", true, 101.0, 100.25, values({2, 3, 4, 5}, 0.25), values({20, 30, 40, 50}, 0.25)},
        {"up to the span end", true, 101.5, 102.0, values({7, 8, 0}, 0.25), values({70, 80}, 0.25)},
        {"no length", true, 100.5, 100.5, values({3}, 0.25), values({30}, 0.25)},
        {"no selection", false, 100.25, 101.0, kZero, kZero},
        {"starting before the span", true, 99.75, 101.0, kZero, kZero},
        {"starting at the span end", true, 102.0, 102.0, kZero, kZero},
        {"ending after the span", true, 101.0, 102.25, kZero, kZero},
    };
    // Both selected views are read from one fixture, the raw view from the block and the processed
    // view from a buffer at the same rate. For 101.5 to 102 the indexes are 6 to 8, so raw gives 3
    // samples padded with 0, while processed stops at its buffer end after 70 and 80.
    for (const Case& c : cases) {
        FormulaTraceInput t = trace({block(100.0, 4.0, {1, 2, 3, 4, 5, 6, 7, 8})});
        t.has_selection = c.present;
        t.selection_a = c.a;
        t.selection_b = c.b;
        t.processed = {10, 20, 30, 40, 50, 60, 70, 80};
        t.processed_rate = 4.0;
        expect_value(trace_view_value(t, TraceDataView::SelectedRaw), c.raw, c.what);
        expect_value(trace_view_value(t, TraceDataView::SelectedProcessed), c.processed, c.what);
    }
    // Without a processed buffer its selection is the scalar 0.
    FormulaTraceInput t = trace({block(100.0, 4.0, {1, 2, 3, 4, 5, 6, 7, 8})});
    t.has_selection = true;
    t.selection_a = 100.25;
    t.selection_b = 101.0;
    expect_value(trace_view_value(t, TraceDataView::SelectedProcessed), kZero, "no processed buffer");
}

// Stub workbench whose data set k is the scalar 100 + k, so a forwarded call can be recognised.
class Workbench final : public FormulaSources {
public:
    FormulaValue data_set(int k) const override { return FormulaValue::scalar(100 + k); }
};

TEST(FormulaTraceSources, PanesByNumberAndByChannel) {
    // Pane numbers 5, 2 and 7 are deliberately out of list order. Pane 7 repeats FUR:HHZ without
    // data, so the channel lookup must return the first pane showing it, which is pane 5.
    FormulaTraceInput first = trace({block(100.0, 4.0, {1, 2, 3, 4, 5, 6, 7, 8})});
    first.number = 5;
    FormulaTraceInput second = trace({block(100.0, 4.0, {8, 7, 6, 5, 4, 3, 2, 1})});
    second.number = 2;
    second.chan = "HHN";
    FormulaTraceInput same_channel = trace({});
    same_channel.number = 7;
    const Workbench workbench;
    const FormulaTraceSources sources({first, second, same_channel}, &workbench);

    expect_value(sources.trace(2, TraceDataView::Raw), values({8, 7, 6, 5, 4, 3, 2, 1}, 0.25), "pane number 2");
    expect_value(sources.trace(5, TraceDataView::Raw), values({1, 2, 3, 4, 5, 6, 7, 8}, 0.25), "pane number 5");
    expect_value(sources.trace(0, TraceDataView::Raw), kZero, "no pane number 0");
    // Channel names match without regard to case and only as whole names: FURX does not match FUR.
    EXPECT_TRUE(sources.has_channel("fur", "hhn"));
    EXPECT_FALSE(sources.has_channel("FUR", "HHE"));
    EXPECT_FALSE(sources.has_channel("FURX", "HHZ"));
    expect_value(sources.channel("Fur", "hhZ", TraceDataView::Raw), values({1, 2, 3, 4, 5, 6, 7, 8}, 0.25),
                 "the first pane showing the channel");
    expect_value(sources.channel("FUR", "HHE", TraceDataView::Raw), kZero, "channel not shown");
    expect_value(sources.data_set(4), FormulaValue::scalar(104), "workbench data set");

    // Without a workbench, data sets fall back to scalar 0.
    const FormulaTraceSources alone({first});
    expect_value(alone.data_set(4), kZero, "without a workbench");
    EXPECT_EQ(current_trace_name(5), "d5");
}

TEST(FormulaTraceSources, FormulasThatDependOnTheOrderOfEvaluation) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"d1+1", false},         {"current-mean(current)", false}, {"t1", true},        {"2*ST2", true},
        {"fur:hhz:t", true},     {"FUR:HHZ:ST", true},            {"fur:hhz:s", false}, {"fur:hhz", false},
        {"rand(3,0.1)", true},   {"w1 + RAND (3, 1)", true},       {"test(1)", false},  {"st", false},
        {"t", false},            {"sd2-d2", false},               {"2t1", false},      {"butter(d0,1,2,3)", false},
    };
    // The cases show that references to a processed or selected processed view (t1, ST2,
    // station:channel:t or :ST) and calls to rand count, in any case and with spaces. Raw and
    // selected raw data, the current trace, bare t or st, a name glued to a number and unknown
    // functions do not.
    for (const auto& [text, expected] : cases) EXPECT_EQ(formula_depends_on_order(text), expected) << text;
}

TEST(FormulaTraceSources, NamesOfTheWindowPicker) {
    // The three panes show which names a pane gets. Pane 0 has only d0. Pane 1 adds t1 with the
    // comment Filter, plus sd1 and st1. Formula pane 4 takes its formula text as the t4 comment
    // and has no st4. Then come w0 and w1 for the two data sets.
    PaneNames plain{0, "FUR", "HHZ", false, false, "", false, false};
    PaneNames filtered{1, "FUR", "HHN", true, false, "", true, true};
    PaneNames formula{4, "CLL", "HHE", false, true, "abs(d4)", true, false};
    const auto names = window_names({plain, filtered, formula}, 2);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& n : names) got.emplace_back(n.name, n.comment);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"d0", "Waveform FUR:HHZ"},
        {"d1", "Waveform FUR:HHN"},
        {"t1", "Filter"},
        {"sd1", "Selected interval FUR:HHN"},
        {"st1", "Selected interval of t1"},
        {"d4", "Waveform CLL:HHE"},
        {"t4", "abs(d4)"},
        {"sd4", "Selected interval CLL:HHE"},
        {"w0", "Data set 0"},
        {"w1", "Data set 1"},
    };
    EXPECT_EQ(got, expected);
    // A selection starting at the span end is refused here as in the selected views, while one
    // starting inside is accepted.
    EXPECT_TRUE(selection_inside_span(101.0, 100.0, 100.0, 2.0));
    EXPECT_FALSE(selection_inside_span(102.0, 102.0, 100.0, 2.0));
}

}  // namespace
}  // namespace kro
