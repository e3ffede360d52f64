/*
 * Exercises the workbench: how panels are laid out, how data sets are added, removed and switched,
 * and how formulas are evaluated and passed on to the sets that read them. It also covers range
 * commands, plot mapping, text formats, the clipboard, data files and worksheets. workbench_of
 * builds a Workbench, installs FakeEvaluator through set_evaluator and writes the formulas
 * straight into the slots. Tests then drive activate and evaluate_active. The evaluator appends
 * every text it sees to a shared log, so the log's length and contents show which sets were
 * recomputed. The range, plot, clipboard and file functions are free functions, tested directly on
 * a DataSet or on text.
 */
#include "dsp/workbench/workbench.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/test_support.hpp"
#include "dsp/workbench/clipboard_text.hpp"
#include "dsp/workbench/data_file.hpp"
#include "dsp/workbench/panel_layout.hpp"
#include "dsp/workbench/plot_mapping.hpp"
#include "dsp/workbench/view_range.hpp"
#include "dsp/workbench/worksheet_file.hpp"

namespace kro::workbench {
namespace {

// A stand-in for the formula language that knows three forms: a number
// ("3"), a data set times a number ("w1*2"), a ramp of n samples with
// interval dx ("ramp 4 0.5"); "fail" fails. It records what it evaluated.
struct FakeEvaluator {
    // Borrowed pointer: the log vector must outlive the evaluator and the Workbench holding it, as
    // it does in each test's scope.
    std::vector<std::string>* log;
    std::string operator()(std::string_view text, FormulaValue& value, const FormulaSources& sources) const {
        // Logged before parsing, so failed evaluations count as well.
        log->emplace_back(text);
        const std::string t(text);
        int k = 0;
        double factor = 0.0;
        int n = 0;
        double dx = 0.0;
        char rest = 0;
        // A count of 2 means the optional trailing %c matched nothing, so the whole text was
        // consumed: "w1*2" matches, while "w1*2x" returns 3 and falls through.
        if (std::sscanf(t.c_str(), "w%d*%lf%c", &k, &factor, &rest) == 2) {
            value = sources.data_set(k);
            for (double& v : value.samples) v *= factor;
        } else if (std::sscanf(t.c_str(), "w%d+%lf%c", &k, &factor, &rest) == 2) {
            value = sources.data_set(k);
            for (double& v : value.samples) v += factor;
        } else if (std::sscanf(t.c_str(), "ramp %d %lf%c", &n, &dx, &rest) == 2) {
            value = FormulaValue{{}, dx};
            for (int i = 0; i < n; ++i) value.samples.push_back(i);
        } else if (std::sscanf(t.c_str(), "%lf%c", &factor, &rest) == 1) {
            value = FormulaValue::scalar(factor);
        } else {
            value = FormulaValue{{7, 7, 7}, 3};  // a partial result the workbench must not keep
            return "'" + t + "' - undefined variables or function";
        }
        // An empty message reports success.
        return {};
    }
};

// A workbench of the given formulas (more than two are added) on the fake.
Workbench workbench_of(const std::vector<std::string>& formulas, std::vector<std::string>& log) {
    Workbench w;
    w.set_evaluator(FakeEvaluator{&log});
    while (w.count() < static_cast<int>(formulas.size())) w.add();
    // Makes set 0 active. The "" is stored into the previously active set, but the loop below
    // overwrites every formula anyway.
    w.activate(0, "");
    // Formulas are written straight into the slots; nothing is evaluated yet.
    for (int k = 0; k < w.count(); ++k) w.set(k).formula = formulas[static_cast<std::size_t>(k)];
    return w;
}

TEST(WorkbenchLayout, PanelsOfANewWorkbenchAndOfThreeDataSets) {
    struct Case {
        const char* what;
        int shown;
        bool single;
        int width, height;
        std::vector<PixelRect> panels;
    };
    // In a 421-high area the panels end at row 400, leaving the command line below them; single
    // view reaches row 420. A 39-high or 49-wide area gives no panels.
    const Case cases[] = {
        {"a new workbench: side by side, full height above the command line", 2, false, 800, 421,
         {{0, 0, 400, 400}, {400, 0, 800, 400}}},
        {"three: a full-width row below the first two", 3, false, 800, 421,
         {{0, 0, 400, 200}, {400, 0, 800, 200}, {0, 200, 800, 400}}},
        {"four: two rows of two", 4, false, 801, 421,
         {{0, 0, 400, 200}, {400, 0, 801, 200}, {0, 200, 400, 400}, {400, 200, 801, 400}}},
        {"one data set: full width above the command line", 1, false, 800, 421, {{0, 1, 800, 400}}},
        {"single view: the whole client area", 1, true, 800, 421, {{0, 1, 800, 420}}},
        {"too low", 2, false, 800, 39, {}},
        {"too narrow", 2, false, 49, 400, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(panel_rects(c.shown, c.single, c.width, c.height), c.panels) << c.what;
}

TEST(WorkbenchLayout, PlotAndTitleBarInsideThePanel) {
    const PixelRect panel{0, 0, 400, 300};
    // For a 400 x 300 panel the plot has margins of 20 left, 25 top, 4 right and 20 bottom; the
    // title bar is the top 24 rows.
    EXPECT_EQ(plot_rect(panel), (PixelRect{20, 25, 396, 280}));
    EXPECT_EQ(title_rect(panel), (PixelRect{0, 0, 400, 24}));
}

TEST(WorkbenchLayout, SingleViewShowsOnePanelAndRestoresTheOthers) {
    std::vector<std::string> log;
    Workbench w = workbench_of({"1", "2", "3"}, log);
    w.lay_out(800, 421);
    // Makes set 1 active and hides the others until toggled again.
    w.toggle_single_view(1);
    w.lay_out(800, 421);
    EXPECT_EQ(w.active_index(), 1);
    EXPECT_FALSE(w.set(0).shown);
    EXPECT_TRUE(w.set(0).panel.empty());
    EXPECT_EQ(w.set(1).panel, (PixelRect{0, 1, 800, 420}));
    EXPECT_FALSE(w.add()) << "no add in single view";
    EXPECT_FALSE(w.remove()) << "no remove in single view";
    w.toggle_single_view(1);
    w.lay_out(800, 421);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(w.set(k).shown);
    // With three panels restored, (600, 100) lies in the right-hand top panel, (100, 300) in the
    // full-width bottom row, and row 410 below all of them.
    EXPECT_EQ(w.panel_at(600, 100), 1);
    EXPECT_EQ(w.panel_at(100, 300), 2);
    EXPECT_EQ(w.panel_at(100, 410), -1) << "the command line";
}

TEST(WorkbenchData, ANewWorkbenchHasTwoEmptyDataSets) {
    Workbench w;
    ASSERT_EQ(w.count(), 2);
    EXPECT_EQ(w.active_index(), 0);
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(w.set(k).samples.empty());
        EXPECT_EQ(w.set(k).dx, 1.0);
        EXPECT_TRUE(w.set(k).shown);
        EXPECT_FALSE(w.set(k).fixed || w.set(k).logarithmic);
    }
    // Empty data sets and those beyond the worksheet read as the scalar 0.
    for (int k : {0, 1, 2, 31, -1}) {
        const FormulaValue v = w.data_set(k);
        EXPECT_EQ(v.samples, std::vector<double>{0.0}) << k;
        EXPECT_EQ(v.dx, 1.0) << k;
    }
}

TEST(WorkbenchData, AddStopsAt32AndRemoveRenumbers) {
    std::vector<std::string> log;
    Workbench w = workbench_of({"1", "2", "3"}, log);
    // The flag is set so the check below can see it move with the renumbering.
    w.set(2).fixed = true;
    // activate stores the command-line text into the set being left. Passing set 0's own formula
    // keeps it unchanged; later tests use the same idiom.
    w.activate(1, w.set(0).formula);
    // Removes the active set, 1, and the later ones shift down.
    ASSERT_TRUE(w.remove());
    EXPECT_EQ(w.count(), 2);
    EXPECT_EQ(w.active_index(), 0) << "the previous one";
    EXPECT_EQ(w.set(1).formula, "3") << "W2 became W1";
    EXPECT_TRUE(w.set(1).fixed);
    ASSERT_TRUE(w.add());
    EXPECT_EQ(w.active_index(), 2);
    EXPECT_FALSE(w.set(2).fixed) << "a new data set is unfixed";
    EXPECT_TRUE(w.set(2).formula.empty());
    // Adds until refused, which must be at kMaxDataSets.
    while (w.add()) {
    }
    EXPECT_EQ(w.count(), kMaxDataSets);
    // Removes until refused; one set must remain.
    while (w.remove()) {
    }
    EXPECT_EQ(w.count(), 1) << "the last data set stays";
}

TEST(WorkbenchEvaluation, ReadsDataSetOnlyWhenTheNumberEnds) {
    struct Case {
        const char* formula;
        int k;
        bool reads;
    };
    // An occurrence counts only when its digits end there and are not followed by a letter, so for
    // k = 1 "w12" and "w1a" do not count. "w10+w1" counts through its second occurrence, and case
    // does not matter.
    const Case cases[] = {
        {"w1*2", 1, true},   {"W1*2", 1, true},   {"w12", 1, false},  {"w12", 12, true},
        {"w1a", 1, false},   {"sin(w1)", 1, true}, {"w10+w1", 1, true}, {"w2", 1, false},
        {"", 0, false},      {"w0", 0, true},      {"w", 0, false},     {"spectrum(w0 )", 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Workbench::reads_data_set(c.formula, c.k), c.reads) << c.formula << " k=" << c.k;
}

TEST(WorkbenchEvaluation, RecomputesTheActiveDataSetAndItsDependantsDepthFirst) {
    struct Case {
        const char* what;
        std::vector<std::string> formulas;
        std::vector<int> fixed;
        int active;
        std::vector<int> order;
    };
    // Depth-first trace for {"1", "w2*1", "w0*1", "w0*2"} from set 0: set 2 reads w0, then set 1
    // reads w2, then set 3 reads w0, giving 0, 2, 1, 3.
    const Case cases[] = {
        {"w1*2 in W0 follows W1", {"w1*2", "3"}, {}, 1, {1, 0}},
        {"w12 is not w1", {"1", "2", "w12*2"}, {}, 1, {1}},
        {"a cycle is evaluated once each", {"w1+1", "w0+1"}, {}, 0, {0, 1}},
        {"depth first, in index order", {"1", "w2*1", "w0*1", "w0*2"}, {}, 0, {0, 2, 1, 3}},
        {"a fixed data set stops the walk", {"w2*1", "1", "w0*1", "w1*3"}, {0}, 1, {1, 3}},
        {"a fixed active data set is not evaluated", {"1", "w0*2"}, {0}, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        Workbench w = workbench_of(c.formulas, log);
        for (int k : c.fixed) w.set(k).fixed = true;
        w.activate(c.active, w.set(0).formula);
        // The text passed in becomes the active set's formula; the return value lists the sets
        // evaluated, in order.
        EXPECT_EQ(w.evaluate_active(c.formulas[static_cast<std::size_t>(c.active)]), c.order) << c.what;
        // As long as the order, so every set listed was evaluated exactly once and no other
        // evaluation happened.
        EXPECT_EQ(log.size(), c.order.size()) << c.what;
    }
}

TEST(WorkbenchEvaluation, ChangingADataSetRecomputesWhatReadsIt) {
    std::vector<std::string> log;
    Workbench w = workbench_of({"w1*2", "3"}, log);
    // Stores "w1*2" into set 0, the set being left, and makes set 1 active.
    w.activate(1, "w1*2");
    // Set 1 becomes 3 and set 0, reading it, is recomputed as 3 * 2 = 6.
    w.evaluate_active("3");
    EXPECT_EQ(w.set(0).samples, std::vector<double>{6});
    w.evaluate_active("ramp 4 0.5");
    EXPECT_EQ(w.set(1).samples, (std::vector<double>{0, 1, 2, 3}));
    // The dependant takes the new samples times 2, and also the source's interval of 0.5.
    EXPECT_EQ(w.set(0).samples, (std::vector<double>{0, 2, 4, 6}));
    EXPECT_EQ(w.set(0).dx, 0.5);
    // The shown range is fitted to the new data: indices 0 to count - 1, values from the minimum
    // to the maximum.
    EXPECT_EQ(w.set(0).first, 0);
    EXPECT_EQ(w.set(0).last, 3);
    EXPECT_EQ(w.set(0).top, 6);
    EXPECT_EQ(w.set(0).bottom, 0);
    EXPECT_EQ(w.set(0).data_maximum, 6);
    EXPECT_EQ(w.set(0).data_minimum, 0);
    EXPECT_EQ(w.set(1).formula, "ramp 4 0.5");
}

TEST(WorkbenchEvaluation, AFailedFormulaKeepsItsMessageAndLeavesOneZero) {
    std::vector<std::string> log;
    Workbench w = workbench_of({"ramp 5 1", "w0*2"}, log);
    w.evaluate_active("ramp 5 1");
    // The fake fails after writing {7, 7, 7} with interval 3; the set must instead hold a single 0
    // with interval 1 and keep the message.
    w.evaluate_active("fail");
    EXPECT_EQ(w.set(0).error, "'fail' - undefined variables or function");
    EXPECT_EQ(w.set(0).samples, std::vector<double>{0});
    EXPECT_EQ(w.set(0).dx, 1.0);
    EXPECT_TRUE(w.set(1).error.empty());
    // The dependant w0*2 is recomputed from that single zero without an error of its own.
    EXPECT_EQ(w.set(1).samples, std::vector<double>{0}) << "the dependant follows";
    w.evaluate_active("ramp 2 1");
    EXPECT_TRUE(w.set(0).error.empty()) << "success clears the message";
}

TEST(WorkbenchEvaluation, TheCommandLineIsCutAndKeptOnSwitching) {
    std::vector<std::string> log;
    Workbench w = workbench_of({"", ""}, log);
    const std::string longer(300, '1');
    // Returns set 1's formula ("") for the command line and stores the text, cut to 255
    // characters, into set 0.
    EXPECT_EQ(w.activate(1, longer), "");
    EXPECT_EQ(w.set(0).formula, longer.substr(0, 255));
    EXPECT_EQ(w.activate(0, "2"), longer.substr(0, 255));
    EXPECT_EQ(w.set(1).formula, "2");
    // From set 0 the next shown set is 1; from set 1 it wraps to 0.
    EXPECT_EQ(w.next_shown(), 1);
    w.activate(1, w.set(0).formula);
    EXPECT_EQ(w.next_shown(), 0) << "wraps after the last";
}

TEST(WorkbenchEvaluation, OverlaysKeepOnlyCurvesOfMoreThanOneSample) {
    std::vector<std::string> log;
    Workbench w = workbench_of({"", ""}, log);
    // Five slots: a ramp, a scalar, a failure, an empty formula and a two-sample ramp.
    std::array<std::string, kOverlaySlots> formulas{"ramp 3 0.5", "5", "fail", "", "ramp 2 1"};
    w.set_overlays(0, formulas);
    const auto& o = w.set(0).overlays;
    EXPECT_EQ(o[0].samples, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(o[0].dx, 0.5);
    // A one-sample result is not kept as a curve.
    EXPECT_TRUE(o[1].samples.empty()) << "one sample";
    EXPECT_TRUE(o[2].samples.empty()) << "failed";
    EXPECT_TRUE(o[3].samples.empty());
    EXPECT_EQ(o[4].samples.size(), 2u);
    EXPECT_EQ(o[2].formula, "fail") << "the formula stays";
}

TEST(WorkbenchEvaluation, SuperimposeGivesSamplesOrNothing) {
    std::vector<std::string> log;
    Workbench w = workbench_of({"ramp 3 0.25", ""}, log);
    w.evaluate_active("ramp 3 0.25");
    // Evaluates a formula without storing it in any set; "w0*2" on the ramp 0, 1, 2 gives 0, 2, 4
    // with interval 0.25.
    const auto v = w.superimpose("w0*2");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->samples, (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(v->dx, 0.25);
    // Empty and failing formulas both give no value.
    EXPECT_FALSE(w.superimpose(""));
    EXPECT_FALSE(w.superimpose("fail"));
}

// The shown range of a DataSet: index span and value span.
struct Range {
    int first, last;
    double top, bottom;
    bool operator==(const Range&) const = default;
};

TEST(WorkbenchRange, CommandsChangeTheShownRangeWithIntegerHalving) {
    struct Case {
        const char* what;
        RangeCommand command;
        Range before;
        Range after;
    };
    // The index span is rebuilt as centre ± half-width with integer division: 0..3 has centre 1
    // and half-width 1, so scrolling left by 1 gives -1..1. Contracting 0..6 gives a span of 9,
    // half-width 4, around 3, so -1..7.
    const Case cases[] = {
        {"scroll left on 0..3: by 1, and the halving loses one", RangeCommand::ScrollLeft, {0, 3, 1, -1}, {-1, 1, 1, -1}},
        {"scroll right by an eighth", RangeCommand::ScrollRight, {0, 16, 1, -1}, {2, 18, 1, -1}},
        {"scroll left by an eighth", RangeCommand::ScrollLeft, {0, 16, 1, -1}, {-2, 14, 1, -1}},
        {"expand vertically", RangeCommand::ExpandVertically, {0, 3, 4, 1}, {0, 3, 3.5, 1.5}},
        {"expand vertically a collapsed range", RangeCommand::ExpandVertically, {0, 3, 2, 2}, {0, 3, 2.1, 1.9}},
        {"contract vertically", RangeCommand::ContractVertically, {0, 3, 4, 2}, {0, 3, 4.5, 1.5}},
        {"expand horizontally: r / 1.5 truncated", RangeCommand::ExpandHorizontally, {0, 6, 1, 0}, {1, 5, 1, 0}},
        {"contract horizontally: 1.5 r truncated", RangeCommand::ContractHorizontally, {0, 6, 1, 0}, {-1, 7, 1, 0}},
        {"expand both, first kept at 0", RangeCommand::Expand, {-10, 2, 4, 1}, {0, 1, 3.5, 1.5}},
        {"expand both, last after first", RangeCommand::Expand, {5, 6, 1, 0}, {5, 6, 0.5 + 1.0 / 3, 0.5 - 1.0 / 3}},
        {"contract both", RangeCommand::Contract, {0, 6, 4, 2}, {-1, 7, 4.5, 1.5}},
        {"shift down moves the values up", RangeCommand::ShiftDown, {0, 3, 8, 0}, {0, 3, 9, 1}},
        {"scroll up moves the values down", RangeCommand::ScrollUp, {0, 3, 8, 0}, {0, 3, 7, -1}},
    };
    for (const Case& c : cases) {
        DataSet s;
        s.first = c.before.first;
        s.last = c.before.last;
        s.top = c.before.top;
        s.bottom = c.before.bottom;
        // Only the range fields are set; the data set holds no samples here.
        apply_range_command(c.command, s);
        const Range got{s.first, s.last, s.top, s.bottom};
        EXPECT_EQ(got.first, c.after.first) << c.what;
        EXPECT_EQ(got.last, c.after.last) << c.what;
        EXPECT_DOUBLE_EQ(got.top, c.after.top) << c.what;
        EXPECT_DOUBLE_EQ(got.bottom, c.after.bottom) << c.what;
    }
}

TEST(WorkbenchRange, ScaleShowsTheWholeDataSetOfTwoOrMoreSamples) {
    DataSet s;
    // The NaN is left out when the value range is found.
    fill(s, {3, -2, std::numeric_limits<double>::quiet_NaN(), 5}, 0.5);
    s.first = 7;
    s.top = 100;
    apply_range_command(RangeCommand::Scale, s);
    EXPECT_EQ(s.first, 0);
    EXPECT_EQ(s.last, 3);
    EXPECT_EQ(s.top, 5) << "non-finite samples do not count";
    EXPECT_EQ(s.bottom, -2);

    DataSet one;
    fill(one, {4}, 1);
    one.first = 3;
    apply_range_command(RangeCommand::Scale, one);
    // With a single sample the range is left unchanged.
    EXPECT_EQ(one.first, 3) << "one sample: nothing changes";
}

TEST(WorkbenchRange, RepeatedWideningStaysFiniteAndInBounds) {
    DataSet s;
    fill(s, {0, 1e300, 0, 0, 0, 0, 0, 0, 0, 0}, 1);
    // 1.5^5000 overflows a double, so the range must be bounded along the way for it to stay
    // finite and inside ±kMaxShownIndex.
    for (int i = 0; i < 5000; ++i) apply_range_command(RangeCommand::Contract, s);
    EXPECT_TRUE(std::isfinite(s.top) && std::isfinite(s.bottom));
    EXPECT_GE(s.first, -kMaxShownIndex);
    EXPECT_LE(s.last, kMaxShownIndex);
    EXPECT_LT(s.first, s.last);
}

TEST(WorkbenchRange, RubberBandSetsTheRangeFromItsCorners) {
    struct Case {
        const char* what;
        double x0, y0, x1, y1;
        Range after;
    };
    // Times become indices by rounding time / dx with dx = 0.5: 2.6 gives 5 and 0.9 gives 2. Equal
    // indices (1.0 and 1.1 both round to 2) are widened to 1..3.
    const Case cases[] = {
        {"corners in any order, times rounded to indices", 2.6, -1, 0.9, 3, {2, 5, 3, -1}},
        {"equal values spread by 0.01", 1.0, 2, 3.0, 2, {2, 6, 2.01, 1.99}},
        {"equal indices spread by 1", 1.0, 0, 1.1, 1, {1, 3, 1, 0}},
    };
    for (const Case& c : cases) {
        DataSet s;
        fill(s, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.5);
        apply_zoom_band(s, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(s.first, c.after.first) << c.what;
        EXPECT_EQ(s.last, c.after.last) << c.what;
        EXPECT_DOUBLE_EQ(s.top, c.after.top) << c.what;
        EXPECT_DOUBLE_EQ(s.bottom, c.after.bottom) << c.what;
    }
}

TEST(WorkbenchText, ReadoutAndLabelFormats) {
    struct Case {
        double x, y;
        const char* text;
    };
    // Y's precision depends on the value while X keeps three decimals.
    const Case cases[] = {
        {1.5, 10, "Y=10.00000 X=1.500"},     {1.5, 10.5, "Y=10.500 X=1.500"},  {0, 100, "Y=100.0 X=0.000"},
        {0, -250.25, "Y=-250.2 X=0.000"},    {0, 1, "Y=1.00000 X=0.000"},       {0, 0.5, "Y=0.5000000 X=0.000"},
        {0, -10.5, "Y=-10.500 X=0.000"},
    };
    for (const Case& c : cases) EXPECT_EQ(readout_text(c.x, c.y), c.text) << c.y;

    // Trailing zeros go but the decimal point stays, so 2 prints as "2.".
    EXPECT_EQ(one_sample_text(2), "2.");
    EXPECT_EQ(one_sample_text(0.25), "0.25");
    EXPECT_EQ(one_sample_text(123.5), "123.5");
    EXPECT_EQ(trimmed_number("%.3f", 10), "10.");
    EXPECT_EQ(trimmed_number("%.3f", -0.125), "-0.125");
    EXPECT_EQ(trimmed_number("%f", 0.001), "0.001");
    EXPECT_EQ(trimmed_number("%f", std::numeric_limits<double>::infinity()), "inf");
}

TEST(WorkbenchPlot, LinearMappingAndItsInverse) {
    DataSet s;
    fill(s, {0, 1, 2, 3, 4}, 0.5);
    const PixelRect plot{20, 25, 420, 225};
    const PlotMapping m(s, plot);
    // Five samples over 400 pixels is 100 pixels per index; time 1.0 with dx 0.5 is index 2, at x
    // = 220.
    EXPECT_DOUBLE_EQ(*m.x_of_index(0), 20);
    EXPECT_DOUBLE_EQ(*m.x_of_index(4), 420);
    EXPECT_DOUBLE_EQ(*m.x_of_time(1.0), 220);
    // Value 4 (the top) maps to row 25 and value 0 to row 225, so y grows downward.
    EXPECT_DOUBLE_EQ(m.y_of_value(4), 25);
    EXPECT_DOUBLE_EQ(m.y_of_value(0), 225);
    EXPECT_DOUBLE_EQ(m.time_at(220), 1.0);
    EXPECT_DOUBLE_EQ(m.value_at(125), 2.0);
    const std::vector<double> ticks = value_ticks(s);
    // Five ticks from the bottom up in steps of (4 - 0) / 5 = 0.8; the top itself is not a tick.
    const std::vector<double> expected{0, 0.8, 1.6, 2.4, 3.2};
    ASSERT_EQ(ticks.size(), expected.size());
    for (std::size_t j = 0; j < ticks.size(); ++j) EXPECT_DOUBLE_EQ(ticks[j], expected[j]) << j;
}

TEST(WorkbenchPlot, LogarithmicMappingAndDecades) {
    DataSet s;
    fill(s, {0, 1, 10, 100, 1000}, 0.01);
    s.logarithmic = true;
    s.first = 1;  // 0.01 s
    s.last = 100;  // 1 s (beyond the samples)
    s.top = 1000;
    s.bottom = 1;
    const PixelRect plot{0, 0, 200, 300};
    // Time runs from 0.01 s to 1 s, two decades over 200 pixels; values run from 1 to 1000, three
    // decades over 300 pixels.
    const PlotMapping m(s, plot);
    EXPECT_DOUBLE_EQ(*m.x_of_index(1), 0);
    // Index 10 is 0.1 s, one decade in, at x = 100; in the same way value 10 lies one decade up,
    // at row 200.
    EXPECT_DOUBLE_EQ(*m.x_of_index(10), 100);
    EXPECT_FALSE(m.x_of_index(0)) << "time 0 has no place";
    EXPECT_DOUBLE_EQ(m.y_of_value(10), 200);
    EXPECT_DOUBLE_EQ(m.y_of_value(-5), 300) << "non-positive values lie on the lower edge";
    EXPECT_NEAR(m.time_at(100), 0.1, 1e-12);
    EXPECT_NEAR(m.value_at(100), 100, 1e-9);
    // Value ticks are powers of ten, from the top down.
    EXPECT_EQ(value_ticks(s), (std::vector<double>{1000, 100, 10, 1}));
    // Decade times from 0.01 s to 1 s: 0.01, 0.1 and 1.
    const std::vector<double> decades = decade_times(m.time_from(), m.time_to());
    ASSERT_EQ(decades.size(), 3u);
    EXPECT_DOUBLE_EQ(decades[0], 0.01);
    EXPECT_DOUBLE_EQ(decades[2], 1);

    s.first = 0;  // a non-positive end is replaced by dx
    EXPECT_DOUBLE_EQ(PlotMapping(s, plot).time_from(), 0.01);
}

TEST(WorkbenchClipboard, CopyAndPasteKeepTheSamplesAndTheInterval) {
    const std::vector<double> samples{1.5, -2, 0.25};
    const std::string text = clipboard_text(samples, 0.01);
    // The header, then SPS as 1 / dx, the sample count, and one fixed-point number per line, each
    // ending in CR LF.
    EXPECT_EQ(text, "DSP KRO\r\nSPS=100.000000\r\nQTY=3\r\n1.500000\r\n-2.000000\r\n0.250000\r\n");
    EXPECT_TRUE(is_workbench_clipboard(text));

    std::string error;
    const auto data = parse_clipboard_text(text, error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->samples, samples);
    EXPECT_DOUBLE_EQ(data->dx, 0.01);

    std::vector<std::string> log;
    Workbench w = workbench_of({"ramp 2 1", "w0*2"}, log);
    w.set_overlays(1, {"ramp 3 1"});
    // Pasting marks the set fixed, takes the new interval, fits the range to the data and leaves
    // the formula alone.
    w.replace_samples(1, data->samples, data->dx, Workbench::Overlays::Keep);
    EXPECT_TRUE(w.set(1).fixed);
    EXPECT_DOUBLE_EQ(w.set(1).dx, 0.01);
    EXPECT_EQ(w.set(1).formula, "w0*2") << "the formula stays in the command line";
    EXPECT_EQ(w.set(1).overlays[0].samples.size(), 3u) << "pasting keeps the overlay curves";
    EXPECT_EQ(w.set(1).top, 1.5);
    EXPECT_EQ(w.set(1).bottom, -2);
    w.activate(0, "");
    w.evaluate_active("ramp 2 1");
    // Set 1 reads w0 but is fixed, so evaluating set 0 does not touch it.
    EXPECT_EQ(w.set(1).samples, samples) << "a fixed data set is not recomputed";
}

TEST(WorkbenchClipboard, PastingReadsLinesAsTheyCome) {
    struct Case {
        const char* what;
        std::string text;
        bool workbench;  // false: abandoned silently
        std::vector<double> samples;
        double dx;
        const char* error;  // non-empty: refused with this message
    };
    // 1021 zeros followed by "5" make 1022 characters, so the break falls before "2" and the line
    // reads as 5.
    const std::string long_line = std::string(1021, '0') + "5" + "2";
    // QTY=9 with two samples shows the count line does not limit reading. "2 volts" gives its
    // leading number, and line numbers in messages count the header lines.
    const Case cases[] = {
        {"runs of line ends count as one break", "\r\n\nDSP KRO\n\n\rSPS=2\r\r\nQTY=9\n1\n\n2 volts\n", true,
         {1, 2}, 0.5, ""},
        {"the first line only begins with DSP KRO", "DSP KRO data\nSPS=1\nQTY=1\n-3e2\n", true, {-300}, 1, ""},
        {"a long line is broken after 1022 characters", "DSP KRO\nSPS=1\nQTY=2\n" + long_line, true,
         {5, 2}, 1, ""},
        {"not the workbench's text", "hello\nSPS=1\nQTY=1\n1\n", false, {}, 0, ""},
        {"second line not SPS=", "DSP KRO\nRATE=1\nQTY=1\n1\n", false, {}, 0, ""},
        {"too few lines", "DSP KRO\nSPS=1\n", false, {}, 0, ""},
        {"zero rate", "DSP KRO\nSPS=0\nQTY=1\n1\n", true, {}, 0,
         "The sampling rate \"SPS=0\" on the clipboard is not a positive number"},
        {"rate not a number", "DSP KRO\nSPS=fast\nQTY=1\n1\n", true, {}, 0,
         "The sampling rate \"SPS=fast\" on the clipboard is not a positive number"},
        {"a line without a number", "DSP KRO\nSPS=1\nQTY=2\n1\nx\n", true, {}, 0,
         "Line 5 of the clipboard, \"x\", holds no finite number"},
        {"not finite", "DSP KRO\nSPS=1\nQTY=1\nnan\n", true, {}, 0,
         "Line 4 of the clipboard, \"nan\", holds no finite number"},
        {"overflowing", "DSP KRO\nSPS=1\nQTY=1\n1e999\n", true, {}, 0,
         "Line 4 of the clipboard, \"1e999\", holds no finite number"},
        {"no samples", "DSP KRO\r\nSPS=1\r\nQTY=0\r\n", true, {}, 0, "The clipboard holds no samples"},
    };
    for (const Case& c : cases) {
        // Preset so the test sees the error replaced, including by "" when the text is silently
        // abandoned.
        std::string error = "stale";
        const auto data = parse_clipboard_text(c.text, error);
        if (!c.workbench || *c.error) {
            EXPECT_FALSE(data) << c.what;
            EXPECT_EQ(error, c.error) << c.what;
            continue;
        }
        ASSERT_TRUE(data) << c.what << ": " << error;
        EXPECT_EQ(data->samples, c.samples) << c.what;
        EXPECT_DOUBLE_EQ(data->dx, c.dx) << c.what;
    }
}

TEST(WorkbenchDataFile, ThreeSamplesAreThreeLinesAndLoadWithInterval1) {
    test::TempFolder folder;
    const std::string path = folder.file("dspout.dat");
    ASSERT_TRUE(save_data_file(path, {1, -2.5, 1e6}));
    // One %f line per sample, ending in LF.
    EXPECT_EQ(test::read_file(path), "1.000000\n-2.500000\n1000000.000000\n");

    std::vector<double> samples;
    ASSERT_TRUE(load_data_file(path, samples));
    std::vector<std::string> log;
    Workbench w = workbench_of({"ramp 5 0.1", ""}, log);
    w.evaluate_active("ramp 5 0.1");
    w.set_overlays(0, {"ramp 3 1"});
    // Clear, unlike Keep, empties the overlay curves; the set is marked fixed and its range
    // fitted, so last is 2.
    w.replace_samples(0, samples, 1.0, Workbench::Overlays::Clear);
    EXPECT_EQ(w.set(0).samples, (std::vector<double>{1, -2.5, 1e6}));
    EXPECT_EQ(w.set(0).dx, 1.0);
    EXPECT_TRUE(w.set(0).fixed);
    EXPECT_TRUE(w.set(0).overlays[0].samples.empty()) << "a data file clears the overlay curves";
    EXPECT_EQ(w.set(0).last, 2);

    ASSERT_TRUE(save_data_file(path, {}));
    EXPECT_EQ(test::read_file(path), "") << "an empty data set writes an empty file";
}

TEST(WorkbenchDataFile, BadFilesAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        std::string content;
        std::string error;
    };
    // Messages name the file and the 1-based line of the bad token.
    const Case cases[] = {
        {"no numbers", " \n\n", "File f.dat empty"},
        {"a word", "1\n2\nabc\n", "File f.dat, line 3: \"abc\" is not a finite number"},
        {"not finite", "1\nnan\n", "File f.dat, line 2: \"nan\" is not a finite number"},
        {"overflowing", "1e400\n", "File f.dat, line 1: \"1e400\" is not a finite number"},
    };
    for (const Case& c : cases) {
        std::vector<double> samples{42};
        const Status s = parse_data_file_text(c.content, "f.dat", samples);
        EXPECT_FALSE(s) << c.what;
        EXPECT_EQ(s.message(), c.error) << c.what;
        // A refused file leaves the output vector as it was.
        EXPECT_EQ(samples, std::vector<double>{42}) << c.what;
    }
    std::vector<double> samples;
    // Spaces, tabs and CR LF all separate numbers.
    ASSERT_TRUE(parse_data_file_text("1 2\t3\r\n4", "f.dat", samples));
    EXPECT_EQ(samples, (std::vector<double>{1, 2, 3, 4}));
}

TEST(WorkbenchDataFile, MoreSamplesThanTheCapAreRefused) {
    std::vector<double> samples;
    EXPECT_TRUE(parse_data_file_text("1 2 3", "big.dat", samples, 3));
    const Status s = parse_data_file_text("1 2 3 4", "big.dat", samples, 3);
    EXPECT_FALSE(s);
    EXPECT_EQ(s.message(), "File big.dat holds more than 3 samples");
    // The failed call keeps the three samples from the earlier call.
    EXPECT_EQ(samples, (std::vector<double>{1, 2, 3}));
}

TEST(WorkbenchDataFile, UnreadableFilesAreNamedAndNeverWrittenOver) {
    test::TempFolder folder;
    for (const test::UnreadableEntry& entry : test::unreadable_entries()) {
        const std::string path = folder.file(std::string("entry-") + entry.kind);
        // Each entry is made one byte past kMaxDataFileBytes.
        entry.make(path, kMaxDataFileBytes + 1);
        std::vector<double> samples;
        const Status load = load_data_file(path, samples);
        EXPECT_FALSE(load) << entry.kind;
        // rfind(..., 0) == 0 checks that the message begins with the file-opening error naming the
        // path.
        EXPECT_EQ(load.message().rfind("Error openning file " + path, 0), 0u) << entry.kind << ": " << load.message();
        std::vector<std::string> formulas;
        const Status sheet = load_worksheet(path, formulas);
        EXPECT_EQ(sheet.message().rfind("Error openning file " + path, 0), 0u) << entry.kind << ": " << sheet.message();
    }
    const std::string folder_path = folder.file("a-folder");
    std::filesystem::create_directories(folder_path);
    EXPECT_FALSE(save_data_file(folder_path, {1}));
    EXPECT_FALSE(save_worksheet(folder_path, {"1"}));
    // Failed saves to a folder must leave it in place.
    EXPECT_TRUE(std::filesystem::is_directory(folder_path));
}

TEST(WorkbenchWorksheet, ThreeWindowsGiveThreeFormulasWithoutSamples) {
    // No [W1] section, so set 1's formula comes out empty.
    const std::string text = "[WORKSHEET]\nWINDOWS=3\n[W0]\nCOMMAND=gsin(100,0.01,5)\n[W2]\nCOMMAND=w0*2\n";
    std::vector<std::string> formulas;
    ASSERT_TRUE(parse_worksheet_text(text, "a.wks", formulas));
    EXPECT_EQ(formulas, (std::vector<std::string>{"gsin(100,0.01,5)", "", "w0*2"}));

    std::vector<std::string> log;
    Workbench w = workbench_of({"ramp 4 1", "1"}, log);
    w.evaluate_active("ramp 4 1");
    w.set(1).logarithmic = true;
    w.set_overlays(0, {"ramp 3 1"});
    w.toggle_single_view(1);
    const std::size_t evaluations = log.size();
    // Loading resets the count, makes set 0 active and leaves single view. It clears the samples
    // and overlays but keeps each slot's flags, and evaluates nothing.
    w.load_formulas(formulas);
    EXPECT_EQ(w.count(), 3);
    EXPECT_EQ(w.active_index(), 0);
    EXPECT_FALSE(w.single_view());
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(w.set(k).samples.empty()) << k;
        EXPECT_TRUE(w.set(k).shown) << k;
        EXPECT_EQ(w.set(k).formula, formulas[static_cast<std::size_t>(k)]);
    }
    EXPECT_TRUE(w.set(1).logarithmic) << "the flags of a slot stay";
    EXPECT_TRUE(w.set(0).overlays[0].samples.empty());
    EXPECT_EQ(log.size(), evaluations) << "nothing is evaluated on loading";
}

TEST(WorkbenchWorksheet, CountsOutsideOneTo32AreRefused) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[W0]\nCOMMAND=1\n", "File s.wks holds no work sheet (no positive WINDOWS value)"},
        {"[WORKSHEET]\nWINDOWS=0\n", "File s.wks holds no work sheet (no positive WINDOWS value)"},
        {"[WORKSHEET]\nWINDOWS=-3\n", "File s.wks holds no work sheet (no positive WINDOWS value)"},
        {"[WORKSHEET]\nWINDOWS=33\n", "File s.wks holds 33 data sets; a work area holds at most 32"},
        {"[WORKSHEET]\nWINDOWS=99999999999\n", "File s.wks holds 2147483647 data sets; a work area holds at most 32"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> formulas{"kept"};
        const Status s = parse_worksheet_text(c.text, "s.wks", formulas);
        EXPECT_EQ(s.message(), c.error) << c.text;
        // A refused worksheet leaves the formulas untouched.
        EXPECT_EQ(formulas, std::vector<std::string>{"kept"});
    }
    std::vector<std::string> formulas;
    ASSERT_TRUE(parse_worksheet_text("[WORKSHEET]\nWINDOWS=32\n", "s.wks", formulas));
    EXPECT_EQ(formulas.size(), 32u);
}

TEST(WorkbenchWorksheet, SavedAndLoadedGivesTheSameDataSets) {
    test::TempFolder folder;
    const std::string path = folder.file("worksheet.wks");
    std::vector<std::string> log;
    // A 1023-character formula, set directly and not through the command line, must survive the
    // round trip.
    const std::vector<std::string> formulas{"ramp 6 0.25", "w0*3", "w1+1", std::string(1023, '7')};
    Workbench before = workbench_of(formulas, log);
    before.evaluate_active(formulas[0]);
    // Six samples in set 2 show that evaluating set 0 reached set 1 (w0*3) and then set 2 (w1+1).
    ASSERT_EQ(before.set(2).samples.size(), 6u);
    ASSERT_TRUE(save_worksheet(path, before.formulas()));

    std::vector<std::string> read;
    ASSERT_TRUE(load_worksheet(path, read));
    EXPECT_EQ(read, formulas);
    Workbench after = workbench_of({"", ""}, log);
    after.load_formulas(read);
    // Evaluating set 0 again must rebuild the same samples and intervals in every dependant.
    after.evaluate_active(read[0]);
    ASSERT_EQ(after.count(), before.count());
    for (int k = 0; k < after.count(); ++k) {
        EXPECT_EQ(after.set(k).formula, before.set(k).formula) << k;
        EXPECT_EQ(after.set(k).samples, before.set(k).samples) << k;
        EXPECT_EQ(after.set(k).dx, before.set(k).dx) << k;
    }
}

}  // namespace
}  // namespace kro::workbench
