// The sizes the archive generator refuses before it touches a database.

#include <gmock/gmock.h>

#include <limits>

#include "db/archive_fill.hpp"

namespace kro {
namespace {

using ::testing::HasSubstr;

// Each case is an ArchiveFill of channels, years, start time and, in the last case, a fourth value
// of 0, which is refused with "at least one row".
TEST(ArchiveFillCheck, AbsurdSizesAreRefusedWithTheReason) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        ArchiveFill fill;
        const char* reason;  // "" when accepted
    };
    // Worked limits: 1/8760 year is one hour and is accepted, while 1e-5 year (about 0.09 h) is
    // refused. 3000 channels over 100 years is about 3000 × 876000 hourly rows, far above
    // 20000000.
    const std::vector<Case> cases = {
        {{24, 5.0, 1577836800.0}, ""},
        {{1, 1.0 / 8760, 0.0}, ""},
        {{0, 5.0, 0.0}, "channels must be 1 to 3000"},
        {{-3, 5.0, 0.0}, "channels must be 1 to 3000"},
        {{3001, 1.0, 0.0}, "channels must be 1 to 3000"},
        {{24, 0.0, 0.0}, "years must be above 0"},
        {{24, -1.0, 0.0}, "years must be above 0"},
        {{24, nan, 0.0}, "years must be above 0"},
        {{24, 101.0, 0.0}, "at most 100"},
        {{24, 1e-5, 0.0}, "at least one hour"},
        {{3000, 100.0, 0.0}, "the generator writes at most 20000000"},
        {{24, 5.0, nan}, "within the years 1 to 9999"},
        {{24, 5.0, 253402300000.0}, "within the years 1 to 9999"},
        {{24, 5.0, 0.0, 0}, "at least one row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fill.channels) + " channels, " + std::to_string(c.fill.years) + " years from " +
                     std::to_string(c.fill.start));
        const Status s = check_archive_fill(c.fill);
        // An empty reason means the fill must be accepted; a failed Status prints its message.
        if (*c.reason == 0) {
            EXPECT_TRUE(s) << s.message();
        } else {
            ASSERT_FALSE(s);
            EXPECT_THAT(s.message(), HasSubstr(c.reason));
        }
    }
}

// Index i belongs to station i/3+1, written with at least two digits, and to channel HHZ, HHN or
// HHE by i%3. For example, 299 gives station 100 and HHE.
TEST(ArchiveFillCheck, ThreeChannelsAStation) {
    EXPECT_EQ(archive_station(0) + archive_channel(0), "ARC01HHZ");
    EXPECT_EQ(archive_station(2) + archive_channel(2), "ARC01HHE");
    EXPECT_EQ(archive_station(3) + archive_channel(3), "ARC02HHZ");
    EXPECT_EQ(archive_station(299) + archive_channel(299), "ARC100HHE");
}

}  // namespace
}  // namespace kro
