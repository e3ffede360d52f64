/*
 * Checks how start-up settings are built. Command-line key=value words are upper-cased and
 * unquoted, then laid over the profile file, and every missing key falls back to a built-in
 * default. Numbers that cannot be used are replaced and recorded in `problems`, which
 * load_configuration turns into warning boxes through the messenger. The font and folder-mapping
 * writers are checked by reloading the written file. The ini lookup prefers the program folder
 * over the user folder, and the IniFile tests point XDG_CONFIG_HOME at a temporary folder first so
 * that the user folder is under their control.
 */
#include "core/config.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/app_context.hpp"
#include "core/command_line.hpp"
#include "test_support.hpp"

namespace kro {
namespace {

TEST(CommandLine, KeysAreUpperCasedAndDataLosesQuotes) {
    // Key names match in any case (user, USER, Password_CSS), and values are upper-cased. Quotes
    // around DATA are removed, and the apostrophe inside the double-quoted value goes too. ODBCX
    // is no known key and is ignored, and "/nologo" turns the splash off.
    const CommandLine cmd = parse_command_line(
        {"/opt/kro/kro", "odbc=mydsn", "data='d:\\data'", "Password_CSS=Secret", "user=a", "USER=b", "/nologo",
         "ODBCX=ignored", "DATA=\"/srv/o'neil\""});
    EXPECT_EQ(cmd.odbc, "MYDSN");
    EXPECT_EQ(cmd.data, "/SRV/ONEIL");  // the later DATA= wins
    EXPECT_EQ(cmd.password_css, "SECRET");
    EXPECT_EQ(cmd.user, "B");
    EXPECT_EQ(cmd.odbc_css, std::nullopt);
    EXPECT_EQ(cmd.password, std::nullopt);
    EXPECT_FALSE(cmd.show_splash);
    EXPECT_TRUE(parse_command_line({"kro"}).show_splash);
}

TEST(AppSettings, DefaultsWithoutAFile) {
    // With no profile and no command line, the main connection uses its built-in DSN, user and
    // password, and the CSS string stays empty. The folders are "\\", while the program folder is
    // the executable's directory with a trailing slash.
    const AppSettings s = load_app_settings(ProfileFile{}, CommandLine{}, "/opt/kro/bin/kro");
    EXPECT_EQ(main_connection_string(s.database), "DSN=KRO;UID=KRO;PWD=ZTQ;");
    EXPECT_EQ(css_connection_string(s.database), "");
    EXPECT_EQ(s.data_folder, "\\");
    EXPECT_EQ(s.out_folder, "\\");
    EXPECT_EQ(s.program_folder, "/opt/kro/bin/");
    EXPECT_TRUE(s.save_to_css);
    EXPECT_FALSE(s.waveforms_from_wfdisc);
    EXPECT_EQ(s.active_phase_set, 3);
    EXPECT_EQ(s.trace_font.lfFaceName, "ARIAL");
    EXPECT_EQ(s.travel_time_folder, "\\");
    EXPECT_TRUE(s.dirs_map.empty());
    // ini_text supplies its own default when the section and key are absent.
    EXPECT_EQ(ini_text(ProfileFile{}, "LSE", "DIR"), "C:\\LSE");
}

TEST(AppSettings, CommandLineWinsOverTheFile) {
    ProfileFile ini;
    ini.parse("[DATABASE]\nODBC=FROMFILE\nUSER=fileuser\nODBC_CSS=CSSDSN\n[DATA]\nDIR=/file/data\n");
    // ODBC and DATA come from the command line, USER from the file. The CSS string takes the
    // file's DSN with the default user and password.
    const AppSettings s = load_app_settings(ini, parse_command_line({"kro", "odbc=mydsn", "data='d:\\data'"}), "kro");
    EXPECT_EQ(s.database.odbc, "MYDSN");
    EXPECT_EQ(s.database.user, "fileuser");
    EXPECT_EQ(s.data_folder, "D:\\DATA");
    EXPECT_EQ(css_connection_string(s.database), "DSN=CSSDSN;UID=KRO;PWD=ZTQ;");
}

TEST(AppSettings, CssNeedsANameAndAUser) {
    ProfileFile ini;
    // An empty USER_CSS leaves the CSS connection string empty even though a DSN is named.
    ini.parse("[DATABASE]\nODBC_CSS=CSSDSN\nUSER_CSS=\n");
    EXPECT_EQ(css_connection_string(load_app_settings(ini, {}, "kro").database), "");
}

// [KRO] DIR loses trailing blanks and surrounding quotes and gains a separator matching its style
// when it has none. An empty or missing DIR falls back to the executable's folder.
TEST(AppSettings, ProgramFolderRule) {
    const struct {
        const char* ini;
        const char* folder;
    } cases[] = {
        {"[KRO]\nDIR=c:\\prog   \n", "c:\\prog\\"},
        {"[KRO]\nDIR=\"c:\\prog   \"\n", "c:\\prog\\"},
        {"[KRO]\nDIR=/opt/kro/\n", "/opt/kro/"},
        {"[KRO]\nDIR=d:\\kro\\\n", "d:\\kro\\"},
        {"[KRO]\nDIR=\n", "/usr/lib/kro/"},
        {"", "/usr/lib/kro/"},
    };
    for (const auto& c : cases) {
        ProfileFile ini;
        ini.parse(c.ini);
        EXPECT_EQ(program_folder(ini, "/usr/lib/kro/kro"), c.folder) << c.ini;
    }
}

TEST(AppSettings, OverlongAndGarbageValues) {
    ProfileFile ini;
    ini.parse("[DATABASE]\nODBC=" + std::string(100, 'A') + "\nSAVETOCSSDB=no\nWFD=1 please\n[GODOGRAPH]\nN#=2\n"
              "DIR2=/tables/ak135\n[DIRSMAP]\n#=2\nNAME0=./\nDIR0=/data/css/\nNAME1=x\n[FONT]\nlfHeight=-13\n");
    // WFD "1 please" is read from its leading digit as 1. GODOGRAPH N#=2 selects DIR2, and a
    // DIRSMAP entry without DIR gets an empty folder.
    const AppSettings s = load_app_settings(ini, {}, "kro");
    EXPECT_EQ(s.database.odbc, std::string(31, 'A'));  // a 32-character buffer
    EXPECT_TRUE(s.save_to_css);                       // no digits: the default 1
    EXPECT_TRUE(s.waveforms_from_wfdisc);
    EXPECT_EQ(s.travel_time_set, 2);
    EXPECT_EQ(s.travel_time_folder, "/tables/ak135");
    ASSERT_EQ(s.dirs_map.size(), 2u);
    EXPECT_EQ(s.dirs_map[0], (std::pair<std::string, std::string>{"./", "/data/css/"}));
    EXPECT_EQ(s.dirs_map[1], (std::pair<std::string, std::string>{"x", ""}));
    EXPECT_EQ(s.trace_font.lfHeight, -13);
}

// Numbered keys and the counts of numbered entries: a number that names
// nothing, a count beyond the entries the file holds, a font value beyond
// its range are replaced, and each is named among the problems.
TEST(AppSettings, NumbersThatCannotBeUsedAreReplacedAndReported) {
    // Each case gives the expected travel-time set, folder, mapping count and font height, and a
    // text the single problem must contain.
    const struct {
        const char* ini;
        int set;
        const char* folder;
        std::size_t mappings;
        int height;
        const char* problem;  // "" when there is none
    } cases[] = {
        {"[GODOGRAPH]\nN#=-1\nDIR0=/t0\n", 0, "/t0", 0, 0, "GODOGRAPH N#=-1 names no travel-time set"},
        {"[GODOGRAPH]\nN#=2147483647\nDIR0=/t0\n", 0, "/t0", 0, 0, "N#=2147483647"},
        {"[GODOGRAPH]\nN#=99999999999\n", 0, "\\", 0, 0, "N#=99999999999"},
        {"[GODOGRAPH]\nN#=3\nDIR0=/t0\nNAME03=x\n", 0, "/t0", 0, 0, "N#=3"},
        {"[GODOGRAPH]\nN#=1\ndir1=/t1\n", 1, "/t1", 0, 0, ""},
        {"[GODOGRAPH]\nN#=5\nNAME5=five\n", 5, "\\", 0, 0, ""},
        {"[DIRSMAP]\n#=2147483647\nNAME0=./\nDIR0=/d\n", 0, "\\", 1, 0, "DIRSMAP #=2147483647"},
        {"[DIRSMAP]\n#=-3\nNAME0=./\n", 0, "\\", 0, 0, "DIRSMAP #=-3"},
        {"[DIRSMAP]\n#=3\nNAME0=a\nDIR0=b\nNAME2=c\nDIR2=d\n", 0, "\\", 3, 0, ""},
        {"[DIRSMAP]\n#=2\nNAME0=a\nNAME001=x\nNAME-1=y\nDIR99999999999=z\n", 0, "\\", 1, 0, "#=2"},
        {"[FONT]\nlfHeight=-2147483648\n", 0, "\\", 0, 0, "FONT lfHeight=-2147483648"},
        {"[FONT]\nlfHeight=-1000\nlfWeight=1001\n", 0, "\\", 0, -1000, "FONT lfWeight=1001"},
    };
    for (const auto& c : cases) {
        ProfileFile ini;
        ini.parse(c.ini);
        AppSettings s;
        ASSERT_NO_THROW(s = load_app_settings(ini, {}, "kro")) << c.ini;
        EXPECT_EQ(s.travel_time_set, c.set) << c.ini;
        EXPECT_EQ(s.travel_time_folder, c.folder) << c.ini;
        EXPECT_EQ(s.dirs_map.size(), c.mappings) << c.ini;
        EXPECT_EQ(s.trace_font.lfHeight, c.height) << c.ini;
        if (*c.problem) {
            ASSERT_EQ(s.problems.size(), 1u) << c.ini;
            EXPECT_NE(s.problems[0].find(c.problem), std::string::npos) << s.problems[0];
        } else {
            EXPECT_TRUE(s.problems.empty()) << c.ini << s.problems.front();
        }
    }
}

// The Total# count is cut to the highest set number held plus 1, and a negative count becomes 0.
// Total#=3 with DIR2 stays 3, and NAME99999999 raises nothing.
TEST(AppSettings, TravelTimeSetCountReachesTheHighestSetHeld) {
    const struct {
        const char* ini;
        int count;
    } cases[] = {
        {"[GODOGRAPH]\nTotal#=2147483647\nNAME0=a\nNAME1=b\n", 2},
        {"[GODOGRAPH]\nTotal#=-4\nNAME0=a\n", 0},
        {"[GODOGRAPH]\nTotal#=3\nNAME0=a\nDIR2=c\n", 3},
        {"[GODOGRAPH]\nTotal#=3\nNAME0=a\n", 1},
        {"[GODOGRAPH]\nTotal#=3\nNAME0=a\nNAME99999999=z\n", 1},
        {"", 0},
    };
    for (const auto& c : cases) {
        ProfileFile ini;
        ini.parse(c.ini);
        EXPECT_EQ(travel_time_set_count(ini), c.count) << c.ini;
    }
}

// Fields are comma-separated, one per column. A field that is 0, empty, negative or not a number
// leaves its column, and fields beyond the vector are ignored. "99999999999" is clamped to
// 2147483647, while its negative leaves column 2.
TEST(ColumnWidths, ZeroLeavesAColumnUnchanged) {
    const struct {
        const char* text;
        std::vector<int> widths;
    } cases[] = {
        {"50,0,70", {50, 2, 70}}, {"", {1, 2, 3}},        {"60", {60, 2, 3}},
        {"-5,x,9,99", {1, 2, 9}}, {"7,,8", {7, 2, 8}},     {"99999999999,-99999999999", {2147483647, 2, 3}},
    };
    for (const auto& c : cases) {
        std::vector<int> widths{1, 2, 3};
        apply_column_widths(c.text, widths);
        EXPECT_EQ(widths, c.widths) << c.text;
    }
    EXPECT_EQ(format_column_widths({60, 80, 120}), "60,80,120");
}

// The font is written as 14 FONT keys and read back from a freshly loaded file.
TEST(TraceFont, WritesAllFourteenKeys) {
    test::TempFolder dir;
    ProfileFile ini;
    ini.set_path(dir.file("KRO.INI"));
    TraceFont font;
    font.lfHeight = -12;
    font.lfWeight = 700;
    font.lfFaceName = "DejaVu Sans";
    ASSERT_TRUE(write_trace_font(ini, font));
    ProfileFile again;
    ASSERT_TRUE(again.load(dir.file("KRO.INI")));
    EXPECT_EQ(again.keys("FONT").size(), 14u);
    const TraceFont read = read_trace_font(again);
    EXPECT_EQ(read.lfHeight, -12);
    EXPECT_EQ(read.lfWeight, 700);
    EXPECT_EQ(read.lfFaceName, "DejaVu Sans");
}

// map_folder replaces the folder of a name already mapped and appends a new name. write_dirs_map
// renumbers the entries from 0 and drops the stale NAME2/DIR2, leaving [DATA] untouched. Loading
// settings from the rewritten file gives the same mapping back.
TEST(FolderMapping, ReplacesAMappedNameAndRewritesTheSectionWhole) {
    test::TempFolder dir;
    // Three stored entries, one of them stale beyond "#"; other sections stay.
    test::write_file(dir.file("KRO.INI"),
                     "[DATA]\nDIR=/data\n[DIRSMAP]\n#=2\nNAME0=/css/a\nDIR0=/a\nNAME1=/css/b\nDIR1=/b\n"
                     "NAME2=/stale\nDIR2=/stale\n");
    ProfileFile ini;
    ASSERT_TRUE(ini.load(dir.file("KRO.INI")));
    std::vector<std::pair<std::string, std::string>> mapping = {{"/css/a", "/a"}, {"/css/b", "/b"}};
    map_folder(mapping, "/css/b", "/local/b");
    map_folder(mapping, "/css/c", "/local/c");
    ASSERT_EQ(mapping.size(), 3u);
    EXPECT_EQ(mapping[1].second, "/local/b");
    mapping.erase(mapping.begin());
    ASSERT_TRUE(write_dirs_map(ini, mapping));

    ProfileFile again;
    ASSERT_TRUE(again.load(dir.file("KRO.INI")));
    EXPECT_EQ(again.keys("DIRSMAP"), (std::vector<std::string>{"#", "NAME0", "DIR0", "NAME1", "DIR1"}));
    EXPECT_EQ(again.find("DIRSMAP", "#"), "2");
    EXPECT_EQ(again.find("DIRSMAP", "NAME0"), "/css/b");
    EXPECT_EQ(again.find("DIRSMAP", "DIR1"), "/local/c");
    EXPECT_EQ(again.find("DATA", "DIR"), "/data");
    CommandLine none;
    EXPECT_EQ(load_app_settings(again, none, dir.file("kro")).dirs_map, mapping);
}

TEST(IniFile, FoundInTheProgramFolderThenTheUserFolder) {
    test::TempFolder dir;
    const std::string program = dir.file("bin");
    const std::string config = dir.file("config");
    std::filesystem::create_directories(program);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    // With no ini anywhere, the path returned is where a new KRO.INI would go in the user folder.
    // The name matches in any case, and a file in the program folder wins over the user's.
    EXPECT_EQ(find_ini_file(program), config + "/kro/KRO.INI");  // where a new one goes
    test::write_file(config + "/kro/kro.ini", "[DATA]\nDIR=/user\n");
    EXPECT_EQ(find_ini_file(program), config + "/kro/kro.ini");
    test::write_file(program + "/Kro.Ini", "[DATA]\nDIR=/program\n");
    EXPECT_EQ(find_ini_file(program), program + "/Kro.Ini");

    RecordingMessenger messenger;
    AppContext ctx(messenger);
    // The settings come from the program-folder file, and nothing is reported.
    load_configuration(ctx, {program + "/kro"}, program + "/kro");
    EXPECT_EQ(ctx.settings.data_folder, "/program");
    EXPECT_TRUE(messenger.boxes.empty());
}

// Start-up reports what it could not use and goes on with the defaults.
TEST(IniFile, ValuesThatCannotBeUsedAreWarnings) {
    test::TempFolder dir;
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    // Two unusable numbers give two warning boxes in file order, and DATA DIR is still taken from
    // the file.
    test::write_file(dir.file("bin/KRO.INI"), "[GODOGRAPH]\nN#=-1\n[DIRSMAP]\n#=2147483647\n[DATA]\nDIR=/d\n");
    RecordingMessenger messenger;
    AppContext ctx(messenger);
    ASSERT_NO_THROW(load_configuration(ctx, {"kro"}, dir.file("bin/kro")));
    ASSERT_EQ(messenger.boxes.size(), 2u);
    EXPECT_EQ(messenger.boxes[0].icon, MessageIcon::Warning);
    EXPECT_NE(messenger.boxes[0].text.find("N#=-1"), std::string::npos) << messenger.boxes[0].text;
    EXPECT_NE(messenger.boxes[1].text.find("#=2147483647"), std::string::npos) << messenger.boxes[1].text;
    EXPECT_EQ(ctx.settings.data_folder, "/d");
}

// A KRO.INI in the program folder that cannot be read is reported, not
// passed over for the user's one, and not written over.
TEST(IniFile, AnEntryThatCannotBeReadIsReportedNotPassedOver) {
    // For each kind of unreadable entry, the program-folder path is still the one chosen. One box
    // names it, the defaults are used, a write is refused, and the entry looks as it did before.
    for (const auto& entry : test::unreadable_entries()) {
        test::TempFolder dir;
        const std::string config = dir.file("config");
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        test::write_file(config + "/kro/KRO.INI", "[DATA]\nDIR=/user\n");
        std::filesystem::create_directories(dir.file("bin"));
        const std::string path = dir.file("bin/kro.ini");
        entry.make(path, kMaxProfileBytes);
        const std::string before = test::describe_entry(path);
        EXPECT_EQ(find_ini_file(dir.file("bin")), path) << entry.kind;

        RecordingMessenger messenger;
        AppContext ctx(messenger);
        load_configuration(ctx, {"kro"}, dir.file("bin/kro"));
        ASSERT_EQ(messenger.boxes.size(), 1u) << entry.kind;
        EXPECT_NE(messenger.boxes[0].text.find(path), std::string::npos) << messenger.boxes[0].text;
        EXPECT_EQ(ctx.settings.data_folder, "\\") << entry.kind;
        EXPECT_FALSE(ctx.ini.write("DATA", "DIR", "/new")) << entry.kind;
        EXPECT_EQ(test::describe_entry(path), before) << entry.kind;
    }
}

TEST(IniFile, UnreadableSettingsTreeWarnsAndUsesDefaults) {
    test::TempFolder dir;
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    // A folder sits where settings.kro belongs. A warning follows, the settings tree stays empty,
    // and set_text refuses to write.
    std::filesystem::create_directories(dir.file("kro/settings.kro"));  // a folder where the file should be
    RecordingMessenger messenger;
    AppContext ctx(messenger);
    load_configuration(ctx, {"kro"}, dir.file("bin/kro"));
    ASSERT_EQ(messenger.boxes.size(), 1u);
    EXPECT_EQ(messenger.boxes[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(ctx.user_settings.subkeys("").empty());
    EXPECT_FALSE(ctx.user_settings.set_text("KRO\\A", "X", "1")) << "an unreadable file is never written over";
}

}  // namespace
}  // namespace kro
