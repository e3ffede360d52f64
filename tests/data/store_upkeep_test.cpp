/*
 * Tests the two upkeep tools of the file store. scan_store deletes hidden temporaries left by an
 * import that stopped before publishing, and reports as orphans the stored files that no listed
 * path names. StoreLock lets only one holder at a time take a store folder, and releases it when
 * it is destroyed.
 */
#include "data/store_upkeep.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "../core/test_support.hpp"

namespace kro {
namespace {

namespace fs = std::filesystem;

// A store with every kind of file an interrupted import can leave.
TEST(StoreUpkeep, RemovesTemporariesAndFindsOrphans) {
    test::TempFolder store;
    const std::string header = store_header("ABC", "BHZ", 1000.0, 1.0, 2.0);
    ASSERT_TRUE(write_store_file(store.file("ABC/001640-01011970.BHZ"), header, {1.0f}));    // named by a row
    ASSERT_TRUE(write_store_file(store.file("ABC/001640-01011970_2.BHZ"), header, {1.0f}));  // named with '/'
    ASSERT_TRUE(write_store_file(store.file("ABC/001640-01011970.BHN"), header, {1.0f}));    // orphan
    ASSERT_TRUE(write_store_file(store.file("DEF/.001640-01011970.BHZ.old-12-0"), header, {1.0f}));  // older copy
    test::write_file(store.file("ABC/.001640-01011970.BHE.Xy12Z9"), header);  // stopped before publish()
    test::write_file(store.file("ABC/notes.txt"), "not a stored file");
    test::write_file(store.file("ABC/.notes.txt.Xy12Z9"), "not ours");
    test::write_file(store.file("loose.BHZ"), header);  // outside the station folders

    const StoreScan scan =
        scan_store(store.path().string(), {"ABC\\001640-01011970.BHZ", "ABC/001640-01011970_2.BHZ", "XYZ\\gone"});
    // Only the hidden, suffixed copy of a stored file's name counts as a temporary;
    // '.notes.txt.Xy12Z9', which copies no stored file, is left.
    EXPECT_EQ(scan.temporaries_removed, 1);
    EXPECT_FALSE(fs::exists(store.file("ABC/.001640-01011970.BHE.Xy12Z9")));
    EXPECT_TRUE(fs::exists(store.file("ABC/.notes.txt.Xy12Z9")));
    // Orphans are stored files inside a station folder that no listed path names, reported with
    // '\\' separators, here ABC's before DEF's; notes.txt and loose.BHZ are not among them, but
    // the hidden '.old-12-0' copy is.
    ASSERT_EQ(scan.orphans.size(), 2u);
    EXPECT_EQ(scan.orphans[0].path, "ABC\\001640-01011970.BHN");
    EXPECT_EQ(scan.orphans[0].header.station, "ABC");
    // The header start of 1000 s is 00:16:40, so its minute is 16.
    EXPECT_EQ(scan.orphans[0].header.minute, 16);
    EXPECT_EQ(scan.orphans[1].path, "DEF\\.001640-01011970.BHZ.old-12-0");
    // A scan only reports orphans; it deletes none of them and leaves files it does not know.
    for (const char* kept : {"ABC/001640-01011970.BHN", "DEF/.001640-01011970.BHZ.old-12-0", "ABC/notes.txt"})
        EXPECT_TRUE(fs::exists(store.file(kept))) << kept;
}

TEST(StoreUpkeep, OneImportAtATime) {
    test::TempFolder dir;
    {
        StoreLock first;
        // Acquiring creates the store folder when it is absent.
        ASSERT_EQ(first.acquire(dir.file("store")), StoreLock::Result::kHeld);
        EXPECT_TRUE(fs::is_directory(dir.file("store")));
        StoreLock second;
        // While the first lock lives, a second holder on the same folder is told busy instead of
        // waiting.
        EXPECT_EQ(second.acquire(dir.file("store")), StoreLock::Result::kBusy);
    }
    // Leaving the block destroyed both locks, which frees the folder.
    StoreLock after;
    EXPECT_EQ(after.acquire(dir.file("store")), StoreLock::Result::kHeld) << "the hold ends with its import";
    test::write_file(dir.file("occupied"), "a file");
    StoreLock nowhere;
    // A path that is a plain file cannot be a store folder, so it gives kNoFolder.
    EXPECT_EQ(nowhere.acquire(dir.file("occupied")), StoreLock::Result::kNoFolder);
}

}  // namespace
}  // namespace kro
