/*
 * Tests the phase name table: the built-in list of phase and curve name pairs followed by eight
 * marks that have no curve, loading pairs from a phaselist file in a folder, and falling back to
 * the built-in list when that file cannot be read. It also tests that curve names which could lead
 * out of the travel-time folder are refused. Finally it checks the rule that a phase may be
 * included only when its curve is both named and marked available.
 */
#include "phases/phase_names.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "../core/test_support.hpp"

namespace kro {
namespace {

TEST(PhaseNames, BuiltInTableHasItsPairsThenTheEightMarks) {
    const PhaseNameTable t;
    // There are 52 built-in pairs plus the 8 marks, so index 52 is the first mark, 59 the last,
    // and 60 is one past the end.
    ASSERT_EQ(t.phase_count(), 52 + 8);
    EXPECT_EQ(t.phase_name(0), "P");
    EXPECT_EQ(t.curve_name(4), "P_n");
    // The curve name need not equal the phase name, so the curve is looked up through the index
    // that the phase name gives.
    EXPECT_EQ(t.curve_name(t.phase_index("sPKKPdf")), "_sPKKP(df)");
    EXPECT_EQ(t.phase_name(52), "tx");
    EXPECT_EQ(t.phase_name(59), "Tk");
    // Marks carry an empty curve name.
    EXPECT_EQ(t.curve_name(t.phase_index("Tk")), "");
    EXPECT_EQ(t.phase_index("nonsense"), -1);
    // An index out of range on either side gives an empty name instead of failing.
    EXPECT_EQ(t.phase_name(60), "");
    EXPECT_EQ(t.phase_name(-1), "");
}

TEST(PhaseNames, FileIsReadInPairsAndALaterDuplicateWins) {
    test::TempFolder dir;
    // Words are taken two at a time whatever blanks or tabs lie between them, so this text gives
    // the pairs P P, S S, Pg P_g and P Pdup, and the lone word "odd" makes no pair.
    test::write_file(dir.file("phaselist"), "P P\nS  S\tPg P_g\nP Pdup\nodd\n");
    PhaseNameTable t;
    EXPECT_TRUE(t.load(dir.path().string()));
    EXPECT_EQ(t.phase_count(), 4 + 8);
    // The file's four pairs keep four slots, and lookup by name finds the later P at index 3; the
    // marks follow from index 4, which puts Unk at 6.
    EXPECT_EQ(t.phase_index("P"), 3);
    EXPECT_EQ(t.curve_name(3), "Pdup");
    EXPECT_EQ(t.phase_index("Unk"), 6);
}

// Curve names become file names in the travel-time folder: a name that
// could lead out of it leaves its phase without a curve, and the problem
// names the line.
TEST(PhaseNames, CurveNamesThatAreNoPlainFileNamesAreRefused) {
    struct Case {
        const char* curve;
        bool plain;
    };
    // A plain name may hold a dot, as in "a.b", but not "..", a lone dot, either kind of slash, or
    // a control character.
    const Case cases[] = {
        {"P_n", true},       {"PKP(df)", true}, {"_pPKiKP", true}, {"a.b", true},   {"../P", false},
        {"/etc/passwd", false}, {"a/b", false}, {"a\\b", false},   {"..", false},   {".", false},
        {"x..y", false},     {"S\001n", false}, {"P\x7f", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_curve_file_name(c.curve), c.plain) << c.curve;
        std::vector<std::string> problems;
        // The bad name stands on the third line, after a blank second line, so the line count in
        // the problem must include blank lines. The refused pair keeps its phase with an empty
        // curve, and the pair after it is still read.
        const auto pairs = parse_phase_list(std::string("P P\n\nX ") + c.curve + "\nS S\n", problems);
        ASSERT_EQ(pairs.size(), 3u) << c.curve;
        EXPECT_EQ(pairs[1].first, "X");
        EXPECT_EQ(pairs[1].second, c.plain ? c.curve : "") << c.curve;
        EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"S", "S"}));
        if (c.plain) {
            EXPECT_TRUE(problems.empty()) << c.curve;
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.curve;
            // rfind with position 0 returning 0 means the problem starts with this text.
            EXPECT_EQ(problems[0].rfind("phaselist line 3: the curve name of phase X is no plain file name", 0), 0u)
                << problems[0];
        }
    }
    PhaseNameTable t;
    // assign applies the same check: the refused curve is emptied, so the phase has no curve name
    // and cannot be included.
    t.assign({{"X", "../escape"}});
    EXPECT_EQ(t.curve_name(0), "");
    EXPECT_FALSE(t.may_include(0));
}

TEST(PhaseNames, UnreadableFileIsReportedAndTheBuiltInTableUsed) {
    test::TempFolder dir;
    std::filesystem::create_directories(dir.file("phaselist"));
    PhaseNameTable t;
    std::vector<std::string> problems;
    // A folder standing where the file should be cannot be read as a file, so load returns false,
    // reports one problem and leaves the 60 built-in entries.
    EXPECT_FALSE(t.load(dir.path().string(), &problems));
    EXPECT_EQ(t.phase_count(), 60);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("the built-in phase names are used"), std::string::npos) << problems[0];
}

TEST(PhaseNames, MissingFileFallsBackToTheBuiltInTable) {
    test::TempFolder dir;
    PhaseNameTable t;
    // A one-entry table is assigned first, so a count of 60 shows that load replaced it with the
    // built-in list.
    t.assign({{"X", "Y"}});
    EXPECT_FALSE(t.load(dir.file("absent")));
    EXPECT_EQ(t.phase_count(), 60);
}

TEST(PhaseNames, OnlyAvailableCurvesMayBeIncluded) {
    PhaseNameTable t;
    const int p = t.phase_index("P");
    const int tk = t.phase_index("Tk");
    // Every phase starts with no curve available.
    EXPECT_FALSE(t.may_include(p));
    t.set_curve_available(p, true);
    t.set_curve_available(tk, true);
    EXPECT_TRUE(t.may_include(p));
    EXPECT_FALSE(t.may_include(tk));  // a mark without a curve name
}

}  // namespace
}  // namespace kro
