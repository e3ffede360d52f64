/*
 * Checks SettingsTree, a store of keys with backslash paths holding named text, double, binary and
 * default values, kept in a text file. The tests cover reloading values of every type and names
 * that ignore case. They also cover listing and deleting subtrees, reading what survives in a
 * damaged file and keeping a .bad copy of it, and the last occurrence winning for repeated values.
 * Finally they cover parents existing through their subkeys, and refusing to write over an
 * unreadable file or to change memory when a write fails.
 */
#include "core/settings_tree.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace kro {
namespace {

TEST(SettingsTree, ValuesOfEveryTypeSurviveAReload) {
    test::TempFolder dir;
    const std::string path = dir.file("settings.kro");
    {
        SettingsTree tree;
        // Loading a path that does not exist yet succeeds. The values reach the file without an
        // explicit save, as the reload by a fresh tree below shows.
        ASSERT_TRUE(tree.load(path));
        ASSERT_TRUE(tree.set_double("KRO\\Time\\FUR\\BHZ", "Tbegin", 1296474900.25));
        ASSERT_TRUE(tree.set_double("KRO\\Time\\FUR\\BHZ", "Tqty", 60.0));
        // The key name holds a space and both kinds of quote, and the value holds a line end and a
        // backslash; all of them must survive the file's quoting.
        ASSERT_TRUE(tree.set_text("KRO\\Butter Filter\\O'Neil \"quoted\"", "Low", "1.5\n\\2"));
        // set_default sets the key's unnamed value, which is read back with get_default.
        ASSERT_TRUE(tree.set_default("KRO\\waveforms-\\list", "default text"));
        ASSERT_TRUE(tree.set_binary("KRO\\TOOLBAR", "WAVEFORMS", std::string("\0\1\xff", 3)));
        // An empty binary value is stored and read back as empty, not as absent.
        ASSERT_TRUE(tree.set_binary("KRO\\TOOLBAR", "EMPTY", ""));
    }
    SettingsTree tree;
    ASSERT_TRUE(tree.load(path));
    EXPECT_EQ(tree.get_double("kro\\time\\fur\\bhz", "TBEGIN"), 1296474900.25);  // names without case
    EXPECT_EQ(tree.get_double("KRO\\Time\\FUR\\BHZ", "Tqty"), 60.0);
    EXPECT_EQ(tree.get_text("KRO\\Butter Filter\\O'Neil \"quoted\"", "Low"), "1.5\n\\2");
    EXPECT_EQ(tree.get_default("KRO\\waveforms-\\list"), "default text");
    EXPECT_EQ(tree.get_binary("KRO\\TOOLBAR", "WAVEFORMS"), std::string("\0\1\xff", 3));
    EXPECT_EQ(tree.get_binary("KRO\\TOOLBAR", "EMPTY"), "");
    EXPECT_EQ(tree.get_text("KRO\\TOOLBAR", "WAVEFORMS"), std::nullopt) << "a binary value is not text";
    EXPECT_EQ(tree.get_double("KRO\\TOOLBAR", "WAVEFORMS"), std::nullopt) << "3 bytes are not a double";
}

TEST(SettingsTree, EnumeratesSubkeysAndValues) {
    SettingsTree tree;  // memory only
    ASSERT_TRUE(tree.set_text("KRO\\waveforms-\\quarry\\1", "STA", "FUR"));
    ASSERT_TRUE(tree.set_text("KRO\\waveforms-\\quarry\\0", "STA", "WET"));
    ASSERT_TRUE(tree.set_text("KRO\\waveforms-\\quarry\\0", "CHAN", "BHZ"));
    ASSERT_TRUE(tree.create_key("KRO\\waveforms-\\Alps"));
    // Subkeys come back in name order, as Alps before quarry. Value names follow the same order,
    // CHAN before STA.
    EXPECT_EQ(tree.subkeys("KRO\\waveforms-"), (std::vector<std::string>{"Alps", "quarry"}));
    EXPECT_EQ(tree.subkeys("KRO\\waveforms-\\quarry"), (std::vector<std::string>{"0", "1"}));
    // The empty path is the root, whose only subkey here is KRO. key_exists ignores leading and
    // trailing backslashes.
    EXPECT_EQ(tree.subkeys(""), (std::vector<std::string>{"KRO"}));
    EXPECT_TRUE(tree.key_exists("\\KRO\\waveforms-\\"));
    const auto values = tree.values("KRO\\waveforms-\\quarry\\0");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, "CHAN");
    EXPECT_EQ(values[1].name, "STA");
}

TEST(SettingsTree, DeletingAKeyDeletesItsSubtreeOnly) {
    SettingsTree tree;
    ASSERT_TRUE(tree.set_text("KRO\\waveforms-\\quarry\\0\\deep", "X", "1"));
    ASSERT_TRUE(tree.set_text("KRO\\waveforms-\\quarry\\1", "STA", "FUR"));
    ASSERT_TRUE(tree.set_text("KRO\\waveforms-\\quarry2", "STA", "WET"));
    // Deletion ignores case and removes every key below quarry. It leaves quarry2 alone, which
    // only shares the prefix.
    ASSERT_TRUE(tree.delete_key("KRO\\Waveforms-\\QUARRY"));
    EXPECT_FALSE(tree.key_exists("KRO\\waveforms-\\quarry"));
    EXPECT_FALSE(tree.key_exists("KRO\\waveforms-\\quarry\\0\\deep"));
    EXPECT_EQ(tree.get_text("KRO\\waveforms-\\quarry2", "STA"), "WET");
    // Value names ignore case too; deleting the only value leaves the key with no values.
    ASSERT_TRUE(tree.delete_value("KRO\\waveforms-\\quarry2", "sta"));
    EXPECT_TRUE(tree.values("KRO\\waveforms-\\quarry2").empty());
}

TEST(SettingsTree, DamagedFileGivesWhatCanBeReadAndIsKept) {
    test::TempFolder dir;
    const std::string path = dir.file("settings.kro");
    const std::string damaged =
        "KRO settings tree 1\n"
        "[KRO\\Detector\\FUR\\BHZ]\n"
        "\"Tsta\"=\"1.0\"\n"
        "\"Tlta\"=hex:zz\n"
        "\"unterminated=\"x\n"
        "[KRO\\TOOLBAR]\n"
        "\"MAP\"=hex:01,02\n";
    test::write_file(path, damaged);

    SettingsTree tree;
    const Status loaded = tree.load(path);
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.message().find("lines 4, 5"), std::string::npos) << loaded.message();
    EXPECT_EQ(tree.get_text("KRO\\Detector\\FUR\\BHZ", "Tsta"), "1.0");
    EXPECT_EQ(tree.get_binary("KRO\\TOOLBAR", "MAP"), std::string("\1\2", 2));

    // The first write after a damaged load copies the old file to path + ".bad" before replacing
    // it. The fresh load then succeeds because the replaced file is whole.
    ASSERT_TRUE(tree.set_text("KRO\\Detector\\FUR\\BHZ", "Tlta", "30"));
    EXPECT_EQ(test::read_file(path + ".bad"), damaged) << "the damaged file is kept before it is replaced";
    SettingsTree again;
    EXPECT_TRUE(again.load(path));
    EXPECT_EQ(again.get_text("KRO\\Detector\\FUR\\BHZ", "Tlta"), "30");
}

// Of repeated values the last one counts, in the place it was read.
TEST(SettingsTree, ARepeatedValueKeepsTheLastOne) {
    SettingsTree tree;
    // x and X are one value: 3 replaces 1 and keeps x's first place. The binary Y from a second
    // spelling of the same key replaces the text y.
    ASSERT_TRUE(tree.parse("KRO settings tree 1\n[KRO\\A]\n\"x\"=\"1\"\n\"y\"=\"2\"\n\"X\"=\"3\"\n"
                           "[kro\\a]\n\"Y\"=hex:04\n"));
    EXPECT_EQ(tree.get_text("KRO\\A", "x"), "3");
    EXPECT_EQ(tree.get_binary("KRO\\A", "y"), "\4");
    // The written text has one section under the first spelling of the key, with the value names
    // in their last spelling.
    EXPECT_EQ(tree.text(), "KRO settings tree 1\n\n[KRO\\A]\n\"X\"=\"3\"\n\"Y\"=hex:04\n");
}

// A key is held by its own path; its parents exist through it, also after
// the key is deleted, as in a registry. Files that list the parents read
// the same.
TEST(SettingsTree, ParentsExistThroughTheirSubkeys) {
    SettingsTree tree;
    // Only the deepest key is written. KRO\Deep exists through it, while KRO\De, only part of a
    // name, does not.
    ASSERT_TRUE(tree.set_text("KRO\\Deep\\Er\\Est", "x", "1"));
    EXPECT_EQ(tree.text(), "KRO settings tree 1\n\n[KRO\\Deep\\Er\\Est]\n\"x\"=\"1\"\n");
    EXPECT_TRUE(tree.key_exists("kro\\deep"));
    EXPECT_FALSE(tree.key_exists("KRO\\De"));
    EXPECT_EQ(tree.subkeys("KRO"), (std::vector<std::string>{"Deep"}));
    ASSERT_TRUE(tree.delete_key("kro\\deep\\er\\est"));
    EXPECT_TRUE(tree.key_exists("KRO\\Deep\\Er"));
    EXPECT_TRUE(tree.subkeys("KRO\\Deep\\Er").empty());
    EXPECT_EQ(tree.subkeys("KRO\\Deep"), (std::vector<std::string>{"Er"}));

    SettingsTree listed;
    // A file listing each parent as an empty section gives the same subkeys as the tree that names
    // only the deepest key.
    ASSERT_TRUE(listed.parse("KRO settings tree 1\n[KRO]\n[KRO\\Deep]\n[KRO\\Deep\\Er]\n"));
    EXPECT_EQ(listed.subkeys("KRO\\Deep"), tree.subkeys("KRO\\Deep"));
    EXPECT_FALSE(listed.parse("KRO settings tree 1\n[\\]\n")) << "a key line naming no key is damaged";
}

// A settings file that exists but cannot be read gives the defaults at
// once and is never written over.
TEST(SettingsTree, AFileThatCannotBeReadIsNeverWrittenOver) {
    for (const auto& entry : test::unreadable_entries()) {
        test::TempFolder dir;
        const std::string path = dir.file("settings.kro");
        // Each unreadable kind is made at the path, the oversized file just past
        // kMaxSettingsBytes. describe_entry records it, so the test can later tell that nothing
        // replaced it.
        entry.make(path, kMaxSettingsBytes);
        const std::string before = test::describe_entry(path);

        SettingsTree tree;
        EXPECT_FALSE(tree.load(path)) << entry.kind;
        EXPECT_TRUE(tree.unreadable()) << entry.kind;
        // The write is refused and memory is left unchanged. No .bad copy is made of an entry that
        // was never read.
        const Status written = tree.set_text("KRO\\A", "X", "1");
        EXPECT_FALSE(written) << entry.kind;
        EXPECT_NE(written.message().find("not written over"), std::string::npos) << written.message();
        EXPECT_FALSE(tree.key_exists("KRO\\A")) << entry.kind;
        EXPECT_EQ(test::describe_entry(path), before) << entry.kind;
        EXPECT_FALSE(std::filesystem::exists(path + ".bad")) << entry.kind;
    }
}

TEST(SettingsTree, FailedWriteKeepsMemoryAndFile) {
    test::TempFolder dir;
    std::filesystem::create_directories(dir.file("settings.kro/occupied"));  // the path is a folder
    SettingsTree tree;
    // set_path points the tree at the folder without loading it, so the first set is the step that
    // fails.
    tree.set_path(dir.file("settings.kro"));
    EXPECT_FALSE(tree.set_text("KRO\\A", "X", "1"));
    EXPECT_FALSE(tree.key_exists("KRO\\A")) << "memory stays as the file is";
}

}  // namespace
}  // namespace kro
