// The saved formulas file and the recent-formulas list of the profile.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "core/atomic_file.hpp"
#include "core/profile_file.hpp"
#include "dsp/formula/recent_formulas.hpp"
#include "dsp/formula/saved_formulas.hpp"

namespace kro {
namespace {

namespace fs = std::filesystem;

// Tests for the saved-formulas store and the profile's recent-formulas list, run against real
// files in throwaway folders. TempFolder makes a fresh, empty folder for each instance and removes
// it on destruction. The read and write helpers move raw bytes through binary streams, so the
// carriage returns the formats depend on reach the checks unchanged. Parsing and formatting are
// checked as pure functions first. The SavedFormulas cases then load a path before any add, remove
// or save, and compare the file's bytes after each call.
class TempFolder {
public:
    TempFolder() {
        // The process id plus a static counter gives each folder a distinct name within one run
        // and across concurrent runs; remove_all first clears anything left under that name.
        path_ = fs::temp_directory_path() / ("kro-formula-store-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(counter_++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
    static inline int counter_ = 0;
};

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode writes "\r" and "\n" exactly as given on every platform, which the parse cases rely
// on.
void write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Builds n pairs in file form, each line ended by "\r"; for n = 2 this is
// "name0\rformula0\rname1\rformula1\r".
std::string pairs_text(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "name" + std::to_string(i) + "\rformula" + std::to_string(i) + "\r";
    return text;
}

TEST(FormulaStoreParse, ReadsCarriageReturnEndedPairs) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<SavedFormula> expected;
    };
    // 600 characters, expected back cut to 511, the longest line a parsed pair keeps.
    const std::string long_line(600, 'x');
    std::vector<SavedFormula> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back({"name" + std::to_string(i), "formula" + std::to_string(i)});
    // A pair counts only when both of its lines end in "\r"; a "\n" right after "\r" is dropped;
    // past twenty pairs the rest are ignored.
    const std::vector<Case> cases = {
        {"empty file", "", {}},
        {"one pair", "Band\rbutter(d0,1,2,3)\r", {{"Band", "butter(d0,1,2,3)"}}},
        {"formula line not ended", "Band\rbutter(d0,1,2,3)", {}},
        {"name only", "Band\r", {}},
        {"third line without its pair", "a\rb\rc\r", {{"a", "b"}}},
        {"line feeds after the returns", "a\r\nb\r\nc\r\nd\r\n", {{"a", "b"}, {"c", "d"}}},
        {"empty lines are lines", "\rd0\r", {{"", "d0"}}},
        {"blanks kept", " a \r d0 + 1 \r", {{" a ", " d0 + 1 "}}},
        {"long line cut", long_line + "\rd0\r", {{std::string(511, 'x'), "d0"}}},
        {"at most twenty pairs", pairs_text(25), twenty},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_saved_formulas(c.text), c.expected) << c.what;
}

TEST(FormulaStoreParse, FormatIsReadBack) {
    const std::vector<SavedFormula> pairs = {{"Band", "butter(d0,1,2,3)"}, {"", "t1"}, {"sum", "d0 + d1"}};
    // Every line ends in "\r", the empty name included, so parsing the formatted text yields the
    // same three pairs.
    EXPECT_EQ(format_saved_formulas(pairs), "Band\rbutter(d0,1,2,3)\r\rt1\rsum\rd0 + d1\r");
    EXPECT_EQ(parse_saved_formulas(format_saved_formulas(pairs)), pairs);
}

TEST(FormulaStore, MissingFileIsCreatedEmpty) {
    TempFolder dir;
    SavedFormulas store;
    // Loading a missing file succeeds and leaves a zero-byte file behind.
    ASSERT_TRUE(store.load(dir.file("SavedFormulas")).ok());
    EXPECT_TRUE(store.pairs().empty());
    ASSERT_TRUE(fs::is_regular_file(dir.file("SavedFormulas")));
    EXPECT_EQ(fs::file_size(dir.file("SavedFormulas")), 0u);
}

TEST(FormulaStore, AddPutsInFrontAndRemoveTakesTheFirstExactMatch) {
    TempFolder dir;
    const std::string path = dir.file("SavedFormulas");
    // The pair {"a", "d0"} is stored twice, so remove can show that only the first copy goes.
    write(path, "a\rd0\ra\rd1\ra\rd0\r");
    SavedFormulas store;
    ASSERT_TRUE(store.load(path).ok());
    // add writes the file at once, with the new pair first.
    ASSERT_TRUE(store.add({"new", "t0*2"}).ok());
    EXPECT_EQ(read(path), "new\rt0*2\ra\rd0\ra\rd1\ra\rd0\r");

    bool removed = false;
    ASSERT_TRUE(store.remove({"a", "d0"}, removed).ok());
    EXPECT_TRUE(removed);
    // The later copy of a/d0 is still there.
    EXPECT_EQ(read(path), "new\rt0*2\ra\rd1\ra\rd0\r");

    // Name and formula must both match; nothing is written otherwise.
    for (const SavedFormula& other : {SavedFormula{"a", "d2"}, SavedFormula{"A", "d1"}, SavedFormula{"new", "t0 * 2"}}) {
        ASSERT_TRUE(store.remove(other, removed).ok());
        EXPECT_FALSE(removed) << other.name << " " << other.formula;
    }
    EXPECT_EQ(read(path), "new\rt0*2\ra\rd1\ra\rd0\r");
}

TEST(FormulaStore, AddIsRefusedWhenNineteenAreStored) {
    TempFolder dir;
    const std::string path = dir.file("SavedFormulas");
    // Load accepts 19 and 20 stored pairs, yet add refuses both and leaves the bytes alone; at 18,
    // add succeeds. So add stops at nineteen while reading allows twenty.
    for (int stored : {19, 20}) {
        write(path, pairs_text(stored));
        SavedFormulas store;
        ASSERT_TRUE(store.load(path).ok());
        EXPECT_FALSE(store.add({"one more", "d0"}).ok());
        EXPECT_EQ(store.pairs().size(), static_cast<std::size_t>(stored));
        EXPECT_EQ(read(path), pairs_text(stored));
    }
    write(path, pairs_text(18));
    SavedFormulas store;
    ASSERT_TRUE(store.load(path).ok());
    EXPECT_TRUE(store.add({"nineteenth", "d0"}).ok());
    EXPECT_EQ(store.pairs().size(), 19u);
}

TEST(FormulaStore, AddRefusesLinesTheFileCannotHold) {
    TempFolder dir;
    const std::string path = dir.file("SavedFormulas");
    // Refused: an empty name, a line break in either field, and a line of 512 characters. In each
    // case nothing is stored and the file created by load stays empty.
    const std::vector<SavedFormula> refused = {
        {"", "d0"}, {"two\rlines", "d0"}, {"name", "d0\nd1"}, {"name", std::string(512, 'd')}, {std::string(512, 'n'), "d0"}};
    for (const SavedFormula& pair : refused) {
        SavedFormulas store;
        ASSERT_TRUE(store.load(path).ok());
        EXPECT_FALSE(store.add(pair).ok()) << pair.name;
        EXPECT_TRUE(store.pairs().empty());
        EXPECT_EQ(read(path), "");
    }
    SavedFormulas store;
    ASSERT_TRUE(store.load(path).ok());
    // 511 characters is the longest line add accepts.
    EXPECT_TRUE(store.add({"full line", std::string(511, 'd')}).ok());
}

TEST(FormulaStore, FileThatCannotBeReadIsNeverWrittenOver) {
    TempFolder dir;
    // A folder in the file's place, and a file far larger than any store.
    const std::string folder = dir.file("folder");
    fs::create_directories(folder);
    const std::string huge = dir.file("huge");
    // std::size_t{2} << 20 is 2097152 bytes of 'x'.
    write(huge, std::string(std::size_t{2} << 20, 'x'));
    for (const std::string& path : {folder, huge}) {
        SavedFormulas store;
        // After a failed load, add and save also fail, so neither the folder nor the large file is
        // replaced.
        EXPECT_FALSE(store.load(path).ok()) << path;
        EXPECT_TRUE(store.pairs().empty());
        EXPECT_FALSE(store.add({"name", "d0"}).ok());
        EXPECT_FALSE(store.save().ok());
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(fs::file_size(huge), std::size_t{2} << 20);
}

TEST(FormulaStore, PathInTheWorkingFolder) {
    // A trailing separator is optional, and backslashes become forward slashes.
    EXPECT_EQ(saved_formulas_path("/opt/kro/"), "/opt/kro/SavedFormulas");
    EXPECT_EQ(saved_formulas_path("/opt/kro"), "/opt/kro/SavedFormulas");
    EXPECT_EQ(saved_formulas_path("C:\\KRO\\"), "C:/KRO/SavedFormulas");
}

TEST(RecentFormulas, NewestFirstWithoutRepeats) {
    struct Case {
        const char* what;
        std::vector<std::string> list;
        std::string text;
        std::vector<std::string> expected;
        bool taken;
    };
    std::vector<std::string> thirty;
    for (int i = 0; i < 30; ++i) thirty.push_back("d" + std::to_string(i));
    // Expected after adding "t0" to the full list of thirty: "t0", then d0 through d28, with d29
    // dropped to keep thirty.
    std::vector<std::string> shifted = {"t0"};
    shifted.insert(shifted.end(), thirty.begin(), thirty.end() - 1);
    const std::vector<Case> cases = {
        {"into an empty list", {}, "d0", {"d0"}, true},
        {"new text in front", {"d0", "d1"}, "d2", {"d2", "d0", "d1"}, true},
        {"known text moves to the front", {"d0", "d1", "d2"}, "d2", {"d2", "d0", "d1"}, true},
        {"case counts", {"d0"}, "D0", {"D0", "d0"}, true},
        {"the oldest falls off", thirty, "t0", shifted, true},
        {"empty text", {"d0"}, "", {"d0"}, false},
        {"line break", {"d0"}, "d0\nd1", {"d0"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> list = c.list;
        // remember_formula reports whether the text was taken; empty text or text with a line
        // break leaves the list untouched.
        EXPECT_EQ(remember_formula(list, c.text), c.taken) << c.what;
        EXPECT_EQ(list, c.expected) << c.what;
    }
}

TEST(RecentFormulas, SectionIsReplacedAndReadBack) {
    TempFolder dir;
    const std::string path = dir.file("KRO.INI");
    // formula2 is empty and is skipped by the read, while the KRO and FONT sections must survive
    // the rewrite.
    write(path, "[KRO]\nDIR=/opt\n[Formulas list]\nformula1=old\nformula2=\nformula3=older\n[FONT]\nlfHeight=12\n");
    ProfileFile profile;
    ASSERT_TRUE(profile.load(path).ok());
    EXPECT_EQ(read_recent_formulas(profile), (std::vector<std::string>{"old", "older"}));

    // The empty entry is not written and the others are renumbered formula1, formula2, so the old
    // formula3 disappears.
    ASSERT_TRUE(write_recent_formulas(profile, {"d0+d1", "", "abs(t0)"}).ok());
    ProfileFile again;
    ASSERT_TRUE(again.load(path).ok());
    EXPECT_EQ(read_recent_formulas(again), (std::vector<std::string>{"d0+d1", "abs(t0)"}));
    EXPECT_EQ(again.find("Formulas list", "formula2").value_or(""), "abs(t0)");
    EXPECT_FALSE(again.find("Formulas list", "formula3"));
    EXPECT_EQ(again.find("KRO", "DIR").value_or(""), "/opt");
    EXPECT_EQ(again.find("FONT", "lfHeight").value_or(""), "12");
}

TEST(RecentFormulas, FailedWriteLeavesTheProfileAsItWas) {
    TempFolder dir;
    ProfileFile profile;
    // The profile is built in memory and given an unreachable path, with no load.
    profile.parse("[Formulas list]\nformula1=old\n");
    // The folder of the profile is a regular file: nothing can be written there.
    write(dir.file("plain-file"), "x");
    profile.set_path(dir.file("plain-file/KRO.INI"));
    EXPECT_FALSE(write_recent_formulas(profile, {"new"}).ok());
    // On a failed write the in-memory section keeps its old value.
    EXPECT_EQ(read_recent_formulas(profile), std::vector<std::string>{"old"});
}

}  // namespace
}  // namespace kro
