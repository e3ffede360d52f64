/*
 * Checks the Butterworth filter settings. It covers the text description of a FilterRecord and the
 * reading, saving, listing and removing of named filters in a SettingsTree under "KRO\\Butter
 * Filter\\<name>". It also covers the formula text the filter constructor writes and the check a
 * pane applies before filtering. Tree values are written with set_text and compared with get_text,
 * so these checks fix the stored text format itself.
 */
#include <gtest/gtest.h>

#include "core/settings_tree.hpp"
#include "dsp/filter_formula.hpp"
#include "dsp/named_filters.hpp"
#include "dsp/pane_filter.hpp"

namespace kro {
namespace {

TEST(FilterDescription, NamesFiltersAndConversions) {
    FilterRecord r;
    r.low = 0.5f;
    r.high = 12.25f;
    r.order = 4;
    struct Case {
        int type;
        bool zero_phase;
        const char* text;
    } cases[] = {
        {kBandPass, true, "0.5000 12.2500 4 B 0"},  {kLowPass, false, "0.5000 12.2500 4 L C"},
        {kBandReject, true, "0.5000 12.2500 4 R 0"}, {kHighPass, false, "0.5000 12.2500 4 H C"},
        {1000, true, "DIS"},   {1004, true, "WA"},  {1006, true, "VEGIK"},  {1010, true, "VEL"},
        {1011, true, "DIS_A"}, {1017, true, "VEL_A"}, {1018, true, "VEGIK_A"}, {1007, true, ""},
        {kSpwwss, true, ""},
    };
    // Band types print low and high with four decimals, then the order, a type letter, and "0" for
    // zero phase or "C" otherwise. The listed conversion codes print only a name, and 1007 and
    // SPWWSS print nothing.
    for (const auto& c : cases) {
        r.type = c.type;
        r.zero_phase = c.zero_phase;
        EXPECT_EQ(filter_description(r, true), c.text) << c.type;
    }
    // With the second argument false, the record's contents are ignored and the text is
    // "unfilter".
    EXPECT_EQ(filter_description(r, false), "unfilter");
}

TEST(NamedFilters, MissingValuesTakeDefaultsAndUnknownTypesBandPass) {
    SettingsTree tree;
    ASSERT_TRUE(tree.set_text("KRO\\Butter Filter\\odd", "FilterType", "XX"));
    ASSERT_TRUE(tree.set_text("KRO\\Butter Filter\\odd", "ZeroPhase", "true"));
    ASSERT_TRUE(tree.set_text("KRO\\Butter Filter\\odd", "FilterOrder", "abc"));
    // Values that are present but unreadable do not take the defaults. "XX" gives band-pass,
    // "true" gives off, and "abc" gives order 0 rather than 3. The cut-offs, never written, take
    // "0.7" and "1.4" both as text and as numbers.
    const FilterRecord r = read_named_filter(tree, "odd");
    EXPECT_EQ(r.type, kBandPass);
    EXPECT_FALSE(r.zero_phase) << "only the exact text TRUE is on";
    EXPECT_EQ(r.order, 0);
    EXPECT_EQ(r.low_text, "0.7");
    EXPECT_EQ(r.high_text, "1.4");
    EXPECT_FLOAT_EQ(r.low, 0.7f);
    EXPECT_FLOAT_EQ(r.high, 1.4f);

    // A name never saved gets the defaults: band-pass, zero phase and order 3.
    const FilterRecord absent = read_named_filter(tree, "never saved");
    EXPECT_EQ(absent.type, kBandPass);
    EXPECT_TRUE(absent.zero_phase);
    EXPECT_EQ(absent.order, 3);

    struct Case {
        const char* text;
        int type;
    } types[] = {{"BP", 0}, {"LP", 1}, {"BR", 2}, {"HP", 3}, {"SPWWSS", 4}, {"bp", 0}, {"", 0}};
    // Lower-case "bp" and the empty text both give 0, the same as an unknown type. These rows
    // therefore do not show whether matching ignores case.
    for (const auto& c : types) {
        ASSERT_TRUE(tree.set_text("KRO\\Butter Filter\\t", "FilterType", c.text));
        EXPECT_EQ(read_named_filter(tree, "t").type, c.type) << c.text;
    }
}

TEST(NamedFilters, SaveReadAndRemoveKeepOtherFilters) {
    SettingsTree tree;
    FilterRecord r;
    r.low_text = "2.5";
    r.high_text = "8";
    r.low = 2.5f;
    r.high = 8.0f;
    r.type = kHighPass;
    r.order = 5;
    r.zero_phase = false;
    // Quotes and an apostrophe must survive as part of the key and read back unchanged.
    const std::string odd = "O'Neil \"teleseism\"";
    ASSERT_TRUE(save_named_filter(tree, odd, r));
    ASSERT_TRUE(save_named_filter(tree, "local", default_filter_record()));
    // Values are stored as text: the type letters, "FALSE" in capitals, and the order as a decimal
    // integer.
    EXPECT_EQ(tree.get_text("KRO\\Butter Filter\\" + odd, "FilterType"), "HP");
    EXPECT_EQ(tree.get_text("KRO\\Butter Filter\\" + odd, "ZeroPhase"), "FALSE");
    EXPECT_EQ(tree.get_text("KRO\\Butter Filter\\" + odd, "FilterOrder"), "5");
    EXPECT_EQ(read_named_filter(tree, odd), r);
    // "local" is listed before the name saved first, so the list does not follow the order of
    // saving.
    EXPECT_EQ(named_filters(tree), (std::vector<std::string>{"local", odd}));

    // Removing one filter leaves the other readable and equal to what was saved.
    ASSERT_TRUE(remove_named_filter(tree, odd));
    EXPECT_EQ(named_filters(tree), (std::vector<std::string>{"local"}));
    EXPECT_EQ(read_named_filter(tree, "local"), default_filter_record());
}

TEST(NamedFilters, RefusesNamesAndTypesThatCannotBeStored) {
    SettingsTree tree;
    // An empty name is refused, and so is a backslash, which separates key levels. A conversion
    // code is refused too. A refused save writes nothing, which the last check shows.
    EXPECT_FALSE(save_named_filter(tree, "", default_filter_record()));
    EXPECT_FALSE(save_named_filter(tree, "a\\b", default_filter_record()));
    FilterRecord conversion;
    conversion.type = 1004;
    EXPECT_FALSE(save_named_filter(tree, "wa", conversion));
    EXPECT_TRUE(named_filters(tree).empty()) << "nothing was written";
}

TEST(FilterConstructor, WritesTheFormulaOfEachKind) {
    struct Case {
        int type;
        bool zero_phase;
        const char* formula;
    } cases[] = {
        {kHighPass, false, "butter((current-mean(current)),2.000000,0.000000,4)"},
        {kLowPass, false, "butter((current-mean(current)),0.000000,5.000000,4)"},
        {kBandPass, false, "butter((current-mean(current)),2.000000,5.000000,4)"},
        {kBandPass, true,
         "revers(butter(revers(butter((current-mean(current)),2.000000,5.000000,4)),2.000000,5.000000,4))"},
        {kLowPass, true,
         "revers(butter(revers(butter((current-mean(current)),0.000000,5.000000,4)),0.000000,5.000000,4))"},
        // The two bands added: filtered one after the other they would pass nothing.
        {kBandReject, false,
         "butter((current-mean(current)),0.000000,2.000000,4)+butter((current-mean(current)),5.000000,0.000000,4)"},
        {kBandReject, true,
         "revers(butter(revers(butter((current-mean(current)),0.000000,2.000000,4)),0.000000,2.000000,4))+"
         "revers(butter(revers(butter((current-mean(current)),5.000000,0.000000,4)),5.000000,0.000000,4))"},
    };
    // Every kind removes the mean first and prints cut-offs with six decimals. A missing side of
    // the band is written as 0: high-pass has 0 as upper, low-pass 0 as lower. Zero phase filters
    // forward, reverses, filters again and reverses back, so the phase shifts of the two passes
    // cancel.
    for (const auto& c : cases)
        EXPECT_EQ(filter_constructor_formula(2.0, 5.0, 4, c.type, c.zero_phase), c.formula) << c.type;
}

}  // namespace
}  // namespace kro

namespace kro {
namespace {

TEST(FilterRecordCheck, RefusesWhatAPaneCannotFilterWithoutChangingIt) {
    struct Case {
        const char* what;
        int type;
        float low, high;
        int order;
        double sps;
        const char* message;  // empty: accepted
    };
    // At 100 samples per second the Nyquist frequency is 50 Hz. An upper cut-off of exactly 50 is
    // refused like 60, since it must lie strictly below. High-pass accepts 80 because its upper
    // cut-off is not used. Orders must lie within 1..10.
    const Case cases[] = {
        {"default band-pass 0-5 Hz", kBandPass, 0.0f, 5.0f, 6, 100.0, ""},
        {"high-pass ignores the upper cut-off", kHighPass, 2.0f, 80.0f, 4, 100.0, ""},
        {"upper cut-off above Nyquist", kBandPass, 1.0f, 60.0f, 4, 100.0, "does not lie below the Nyquist"},
        {"upper cut-off at Nyquist", kLowPass, 0.0f, 50.0f, 4, 100.0, "does not lie below the Nyquist"},
        {"low above high", kBandReject, 5.0f, 1.0f, 4, 100.0, "lies above the upper one"},
        {"order 0", kBandPass, 1.0f, 5.0f, 0, 100.0, "order 0 lies outside 1 to 10"},
        {"order 11", kBandPass, 1.0f, 5.0f, 11, 100.0, "order 11 lies outside 1 to 10"},
        {"SPWWSS", kSpwwss, 1.0f, 5.0f, 4, 100.0, "SPWWSS has no filter design"},
        {"conversion", kFirstConversionCode, 1.0f, 5.0f, 4, 100.0, "has no filter design"},
        {"no rate", kBandPass, 1.0f, 5.0f, 4, 0.0, "sampling rate"},
    };
    for (const Case& c : cases) {
        FilterRecord r = default_filter_record();
        r.type = c.type;
        r.low = c.low;
        r.high = c.high;
        r.order = c.order;
        const Status s = check_filter_record(r, c.sps);
        // An empty message marks a record that must be accepted.
        if (*c.message == '\0') {
            EXPECT_TRUE(s.ok()) << c.what << ": " << s.message();
        } else {
            EXPECT_FALSE(s.ok()) << c.what;
            EXPECT_NE(s.message().find(c.message), std::string::npos) << c.what << ": " << s.message();
        }
    }
}

}  // namespace
}  // namespace kro
