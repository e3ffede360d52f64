// The magnitude calibrations the demo installs next to the program: the
// magnitude buttons read them at every demo station, and reinstalling
// keeps an installation's own files.

#include <gtest/gtest.h>

#include <filesystem>

#include "../core/test_support.hpp"
#include "core/atomic_file.hpp"
#include "demo/demo_event.hpp"
#include "demo/demo_response.hpp"
#include "location/magnitudes.hpp"

namespace kro {
namespace {

// Into an empty folder, all three calibrations are written and none is kept; they are then loaded
// and evaluated at every station of the demo event.
TEST(DemoCalibration, MbMplpMpspHaveValuesAtEveryDemoStation) {
    test::TempFolder dir;
    std::vector<std::string> written, kept;
    ASSERT_TRUE(write_demo_magnitude_calibrations(dir.path().string(), written, kept));
    EXPECT_EQ(written.size(), 3u);
    EXPECT_TRUE(kept.empty());

    TravelTimeTables tables;
    tables.load(std::string(KRO_SOURCE_DIR) + "/demo/tables");
    std::vector<DemoArrival> arrivals;
    ASSERT_TRUE(demo_arrivals(tables, kDemoEvent, arrivals));
    const std::string folder = dir.path().string() + "/";
    const auto mb = load_calibration(folder, kMbCalibrationFile);
    const auto mplp = load_calibration(folder, kMplpCalibrationFile);
    const auto mpsp = load_calibration(folder, kMpspCalibrationFile);
    ASSERT_TRUE(mb && mplp && mpsp);
    for (const DemoArrival& a : arrivals) {
        SCOPED_TRACE(demo_stations()[static_cast<std::size_t>(a.station)].sta);
        // Each calibration must give a positive value at the event depth and the station's
        // distance; a -1 fails this check.
        for (const auto* q : {&*mb, &*mplp, &*mpsp})
            EXPECT_GT(calibration_value(*q, kDemoEvent.depth, a.distance), 0.0) << "a value, not the -1 of no value";
        // One short-period reading gives the same Mb and MPSP (to the two
        // decimals of the files).
        const MagnitudeResult b = magnitude_mb(1.0, 0.3, a.distance, kDemoEvent.depth, mb);
        // The same amplitude and period go to both; the 0.006 tolerance covers the rounding of the
        // values in the files.
        const MagnitudeResult s = magnitude_mpsp(1.0, 0.3, a.distance, kDemoEvent.depth, mpsp);
        ASSERT_TRUE(b.ok && s.ok);
        EXPECT_NEAR(b.value, s.value, 0.006);
        // For MPLP only a result is required; its value is not compared.
        EXPECT_TRUE(magnitude_mplp(1.0, 0.3, a.distance, kDemoEvent.depth, mplp).ok);
    }
}

TEST(DemoCalibration, ReinstallingReplacesItsOwnAndKeepsTheInstallations) {
    test::TempFolder dir;
    // Text that the writer treats as the installation's own, so the file lands in kept and stays
    // byte for byte.
    const std::string own = "a calibration of this installation\n1\n0\n1\n10\n5\n";
    test::write_file(dir.file("mplp.txt"), own);
    std::vector<std::string> written, kept;
    ASSERT_TRUE(write_demo_magnitude_calibrations(dir.path().string(), written, kept));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(std::filesystem::path(kept[0]).filename(), "mplp.txt");
    std::string text;
    ASSERT_TRUE(read_whole_file(dir.file("mplp.txt"), text));
    EXPECT_EQ(text, own);

    // The demo's own files are written again (an edited value is mended).
    test::write_file(dir.file("mb.txt"), "Q" + std::string(kDemoMark) + "\n1\n0\n1\n10\n5\n");
    written.clear();
    kept.clear();
    ASSERT_TRUE(write_demo_magnitude_calibrations(dir.path().string(), written, kept));
    EXPECT_EQ(written.size(), 2u);
    ASSERT_TRUE(read_whole_file(dir.file("mb.txt"), text));
    // Entry 0 of the demo files holds the mb text.
    EXPECT_EQ(text, demo_magnitude_calibration_files()[0].text);
}

TEST(DemoCalibration, AFileThatCannotBeReadIsNotWrittenOver) {
    test::TempFolder dir;
    std::filesystem::create_directory(dir.file("mpsp.txt"));  // exists, but no readable file
    std::vector<std::string> written, kept;
    // A path that exists but cannot be read as a file makes the whole call fail with a message
    // naming it, and the directory stays in place.
    const Status s = write_demo_magnitude_calibrations(dir.path().string(), written, kept);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("mpsp.txt exists but could not be read"), std::string::npos) << s.message();
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("mpsp.txt")));
}

}  // namespace
}  // namespace kro
