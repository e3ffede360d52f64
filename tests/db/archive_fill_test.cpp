// The synthetic archive: every hourly row of every channel, across the
// batch commits, once; a second fill over the same stations is refused.

#include <gmock/gmock.h>

#include "db/archive_fill.hpp"
#include "db/filelist.hpp"
#include "db_test_support.hpp"

namespace kro::test {
namespace {

using ::testing::HasSubstr;

using ArchiveFillTest = DbTest;

long count_of(Connection& c, const std::string& sta, const std::string& ch) {
    Statement s(c);
    s.execute("select count(*) from FILELIST where STA=? and CH=?", {sta, ch});
    return s.fetch() ? s.integer(1).value_or(-1) : -1;
}

TEST_F(ArchiveFillTest, EveryHourOfEveryChannelAcrossTheBatchesOnce) {
    prepare(SchemaKind::Main);
    // 219 hours of 4 channels, in transactions of 150 rows (statements of
    // 100 and of the rest).
    const ArchiveFill fill{4, 0.025, 1600000000.0, 150};
    std::int64_t added = 0;
    ASSERT_TRUE(fill_archive(main, fill, added));
    EXPECT_EQ(added, 4 * 219);
    for (const auto& [sta, ch] : std::vector<std::pair<std::string, std::string>>{
             {"ARC01", "HHZ"}, {"ARC01", "HHN"}, {"ARC01", "HHE"}, {"ARC02", "HHZ"}, {"ARC02", "HHN"}})
        EXPECT_EQ(count_of(main, sta, ch), sta == "ARC02" && ch == "HHN" ? 0 : 219) << sta << " " << ch;

    const auto rows = select_segments(main, "ARC01", "HHN", fill.start + 2.5 * 3600, fill.start + 3.5 * 3600);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].tbegin, fill.start + 2 * 3600);
    EXPECT_EQ(rows[0].tqty, 3600.0);
    EXPECT_EQ(rows[0].sps, 100.0);
    EXPECT_EQ(rows[1].cpath, "archive/ARC01/HHN/1600010800.dat");

    const Status again = fill_archive(main, fill, added);
    ASSERT_FALSE(again);
    EXPECT_THAT(again.message(), HasSubstr("already holds"));
    EXPECT_EQ(added, 0);
    EXPECT_EQ(count_of(main, "ARC01", "HHZ"), 219);
}

TEST_F(ArchiveFillTest, AFailedBatchIsRolledBackAndTheCommittedRowsAreTold) {
    prepare(SchemaKind::Main);
    // The second channel repeats the times of the first: its first row fails
    // in the second transaction of 150 rows.
    main.execute("CREATE UNIQUE INDEX FILELIST_ONE_FILE_AN_HOUR ON FILELIST (TBEGIN)");
    std::int64_t added = -1;
    const Status failed = fill_archive(main, {2, 0.025, 1600000000.0, 150}, added);
    ASSERT_FALSE(failed);
    EXPECT_THAT(failed.message(), HasSubstr("150 rows had been added before the failure"));
    EXPECT_EQ(added, 150);
    EXPECT_EQ(count_of(main, "ARC01", "HHZ"), 150);
    EXPECT_EQ(count_of(main, "ARC01", "HHN"), 0);
}

}  // namespace
}  // namespace kro::test
