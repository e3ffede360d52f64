// Station metadata of other data centres: the coordinates they give and a
// response whose sensitivity at the reference frequency is the stated one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "exchange/station_metadata.hpp"

namespace kro {
namespace {

namespace fs = std::filesystem;

// Folder of response files from outside data centres. KRO_SHARED_DATA_DIR is a preprocessor macro,
// and the first test skips rather than fails when this folder is missing.
const fs::path kResponses = fs::path(KRO_SHARED_DATA_DIR) / "response";

// Reads the whole file in binary mode; a file that cannot be opened yields an empty string rather
// than an error, so it shows up as a failed parse below.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(StationMetadata, OutsideFilesGiveCoordinatesAndTheirSensitivity) {
    if (!fs::is_directory(kResponses)) GTEST_SKIP() << "the outside data folder " << kResponses << " is absent: skipped";
    struct Case {
        const char* file;
        bool xml;
        const char* id;
        double lat, lon, sensitivity, frequency;
    };
    // The SAC file states no frequency; the data centre gives the
    // sensitivity of its long-period channels at 0.02 Hz.
    const Case cases[] = {
        {"IU_ANMO_00_BHZ.sacpz", false, "IU.ANMO.00.BHZ", 34.945981, -106.457133, 3275080000.0, 0.02},
        {"IRIS_single_channel_with_response.xml", true, "IU.ANMO.10.BHZ", 34.945913, -106.457122, 3.31283e10, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<ChannelMetadata> channels;
        const std::string text = file_text(kResponses / c.file);
        // Each format has its own parser; both fill the same ChannelMetadata vector and report
        // success or the reason for failure through Status.
        const Status s = c.xml ? parse_stationxml(text, channels) : parse_sacpz(text, channels);
        ASSERT_TRUE(s) << s.message();
        // Each of these files describes exactly one channel, so a second entry would mean the
        // parser split or duplicated it.
        ASSERT_EQ(channels.size(), 1U);
        const ChannelMetadata& m = channels[0];
        EXPECT_EQ(m.network + "." + m.station + "." + m.location + "." + m.channel, c.id);
        // Coordinates are optional; value_or(0) turns a missing one into 0, which fails the
        // comparison instead of throwing.
        EXPECT_DOUBLE_EQ(m.latitude.value_or(0), c.lat);
        EXPECT_DOUBLE_EQ(m.longitude.value_or(0), c.lon);
        // The sensitivity is accepted within 1 percent of the stated value, evaluated at the data
        // centre's reference frequency.
        EXPECT_NEAR(velocity_sensitivity(m.response, c.frequency), c.sensitivity, 0.01 * c.sensitivity);
        // The text kept in CALIBRATION reads back as the same response.
        PolesZeros back;
        // A second sensitivity check on the re-read response catches any pole, zero or constant
        // lost in the text form.
        ASSERT_TRUE(parse_poles_zeros(poles_zeros_text(m.response), back));
        EXPECT_NEAR(velocity_sensitivity(back, c.frequency), c.sensitivity, 0.01 * c.sensitivity);
    }
}

TEST(StationMetadata, FilesThatCannotGiveAResponseAreRefused) {
    // Minimal response text of one zero, one pole at -1 and constant 2, appended after each SAC
    // header so that only the header makes the case fail.
    const std::string pz = "ZEROS 1\nPOLES 1\n-1 0\nCONSTANT 2\n";
    // A channel with coordinates but no Response element; each XML case adds pieces between head
    // and tail, so each fails one step further into the response.
    const std::string xml_head =
        "<FDSNStationXML xmlns=\"http://www.fdsn.org/xml/station/1\"><Network code=\"XX\"><Station code=\"ABC\">"
        "<Channel code=\"HHZ\" locationCode=\"\"><Latitude>1</Latitude><Longitude>2</Longitude>";
    const std::string xml_tail = "</Channel></Station></Network></FDSNStationXML>";
    // A valid sensitivity with velocity input, so cases that include it can fail only for their
    // stage content.
    const std::string sensitivity =
        "<InstrumentSensitivity><Value>1e9</Value><Frequency>1</Frequency><InputUnits><Name>M/S</Name></InputUnits>"
        "</InstrumentSensitivity>";
    struct Case {
        const char* what;
        bool xml;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"no station", false, "* CHANNEL : BHZ\n" + pz, "no STATION or CHANNEL"},
        {"latitude not a number", false, "* STATION : ABC\n* CHANNEL : BHZ\n* LATITUDE : north\n" + pz,
         "LATITUDE 'north' is not a number"},
        {"latitude out of range", false, "* STATION : ABC\n* CHANNEL : BHZ\n* LATITUDE : 91\n" + pz, "out of range"},
        {"bad start", false, "* STATION : ABC\n* CHANNEL : BHZ\n* START : 2012-13-01T00:00:00\n" + pz, "no time"},
        {"no pole", false, "* STATION : ABC\n* CHANNEL : BHZ\nZEROS 1\nCONSTANT 2\n", "no pole"},
        {"empty", false, "", "no poles and zeros"},
        {"not xml", true, "not < xml", "not an XML document"},
        {"other xml", true, "<quakeml/>", "not FDSN StationXML"},
        {"no response", true, xml_head + xml_tail, "no response"},
        {"no sensitivity", true, xml_head + "<Response/>" + xml_tail, "no instrument sensitivity"},
        {"pressure input", true,
         xml_head + "<Response><InstrumentSensitivity><Value>1</Value><Frequency>1</Frequency><InputUnits><Name>PA"
                    "</Name></InputUnits></InstrumentSensitivity></Response>" + xml_tail,
         "neither M, M/S nor M/S**2"},
        {"no poles and zeros stage", true, xml_head + "<Response>" + sensitivity + "</Response>" + xml_tail,
         "no poles-and-zeros stage"},
        {"digital stage only", true,
         xml_head + "<Response>" + sensitivity +
             "<Stage number=\"1\"><PolesZeros><PzTransferFunctionType>DIGITAL (Z-TRANSFORM)</PzTransferFunctionType>"
             "<NormalizationFactor>1</NormalizationFactor></PolesZeros></Stage></Response>" + xml_tail,
         "not in Laplace form"},
    };
    for (const Case& c : cases) {
        std::vector<ChannelMetadata> channels;
        const Status s = c.xml ? parse_stationxml(c.text, channels) : parse_sacpz(c.text, channels);
        // Every case must fail, name its reason in the message, and leave the channel list empty
        // rather than partly filled.
        EXPECT_FALSE(s) << c.what;
        EXPECT_NE(s.message().find(c.message), std::string::npos) << c.what << ": " << s.message();
        EXPECT_TRUE(channels.empty()) << c.what;
    }
}

TEST(StationMetadata, HertzPolesAndZerosBecomeRadians) {
    // One pole at -1 Hz with A0 normalising to 1 at high frequency: in rad/s
    // the pole is -2 pi and A0 grows by 2 pi.
    const std::string xml =
        "<FDSNStationXML xmlns=\"http://www.fdsn.org/xml/station/1\"><Network code=\"XX\"><Station code=\"ABC\">"
        "<Channel code=\"HHZ\" locationCode=\"\"><Latitude>1</Latitude><Longitude>2</Longitude><Response>"
        "<InstrumentSensitivity><Value>1000</Value><Frequency>100</Frequency><InputUnits><Name>M/S</Name>"
        "</InputUnits></InstrumentSensitivity><Stage number=\"1\"><PolesZeros><PzTransferFunctionType>LAPLACE "
        "(HERTZ)</PzTransferFunctionType><NormalizationFactor>1</NormalizationFactor><Zero number=\"0\"><Real>0"
        "</Real><Imaginary>0</Imaginary></Zero><Pole number=\"1\"><Real>-1</Real><Imaginary>0</Imaginary></Pole>"
        "</PolesZeros></Stage></Response></Channel></Station></Network></FDSNStationXML>";
    std::vector<ChannelMetadata> channels;
    ASSERT_TRUE(parse_stationxml(xml, channels));
    ASSERT_EQ(channels.size(), 1U);
    const PolesZeros& pz = channels[0].response;
    ASSERT_EQ(pz.poles.size(), 1U);
    EXPECT_NEAR(pz.poles[0].real(), -kResponseTwoPi, 1e-12);
    // Only one zero is given in the file; the second appears because the input units are velocity.
    EXPECT_EQ(pz.zeros.size(), 2U) << "velocity input: one zero more";
    // After the conversion the response must still meet the stated sensitivity of 1000 at 100 Hz,
    // within 1.
    EXPECT_NEAR(velocity_sensitivity(pz, 100.0), 1000.0, 1.0);
}

}  // namespace
}  // namespace kro
