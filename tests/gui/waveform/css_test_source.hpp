/*
 * Reads a CSS 3.0 wfdisc table from a folder and serves its samples as a ChannelSource. The
 * constructor parses every full-length line once into rows, which both channels() and load() then
 * share. channels() derives one description per row. load() opens the sample file of each row that
 * matches the asked channel and overlaps the asked window, and turns its 4-byte words into float
 * samples. The table is read only at construction, while sample files are opened anew on every
 * load.
 */
#pragma once
// A small reader of the CSS 3.0 sample set in the shared data folder, for
// the window tests only: wfdisc lines by column position, s4 (big-endian)
// and i4 (little-endian) samples.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "display/channel_source.hpp"

namespace kro::test {

// One wfdisc line, cut from fixed columns; calib and calper stay 1 unless the line sets them.
struct WfdiscRow {
    std::string sta, chan, datatype, dfile;
    double time = 0.0, samprate = 0.0, calib = 1.0, calper = 1.0;
    long nsamp = 0, foff = 0;
};

// Cuts at most length characters starting at from, then trims blanks on both sides, e.g. "  ab "
// gives "ab"; a cut that is all blanks, or a from past the end, gives an empty string.
inline std::string field(const std::string& line, std::size_t from, std::size_t length) {
    if (from >= line.size()) return {};
    std::string s = line.substr(from, length);
    const auto a = s.find_first_not_of(' ');
    const auto b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

class CssTestSource final : public ChannelSource {
public:
    explicit CssTestSource(std::string folder) : folder_(std::move(folder)) {
        std::ifstream in(folder_ + "/test_css.wfdisc");
        for (std::string line; std::getline(in, line);) {
            // The last field read ends at column 246 + 10 = 256, so shorter lines are skipped
            // rather than cut short.
            if (line.size() < 256) continue;
            WfdiscRow r;
            r.sta = field(line, 0, 6);
            r.chan = field(line, 7, 8);
            // A blank numeric field makes std::stod or std::stol throw, so the constructor fails
            // on such a line.
            r.time = std::stod(field(line, 16, 17));
            r.nsamp = std::stol(field(line, 79, 8));
            r.samprate = std::stod(field(line, 88, 11));
            r.calib = std::stod(field(line, 100, 16));
            r.calper = std::stod(field(line, 117, 16));
            r.datatype = field(line, 143, 2);
            r.dfile = field(line, 213, 32);
            r.foff = std::stol(field(line, 246, 10));
            rows_.push_back(r);
        }
    }

    const std::vector<WfdiscRow>& rows() const { return rows_; }

    // Station index is the order of first appearance, NINDEX is that index plus one, and channel
    // index counts earlier rows of the same station; rows A:Z, A:N, B:Z give (0,0), (0,1) and
    // (1,0), with B at NINDEX 2.
    std::vector<ChannelDescription> channels() const {
        std::vector<ChannelDescription> out;
        std::vector<std::string> stations;
        for (const auto& r : rows_) {
            auto it = std::find(stations.begin(), stations.end(), r.sta);
            if (it == stations.end()) it = stations.insert(stations.end(), r.sta);
            ChannelDescription d;
            d.sta = r.sta;
            d.chan = r.chan;
            d.sps = r.samprate;
            d.station_index = static_cast<int>(it - stations.begin());
            d.nindex = d.station_index + 1;
            d.channel_index = static_cast<int>(std::count_if(out.begin(), out.end(), [&](const auto& c) { return c.sta == r.sta; }));
            out.push_back(d);
        }
        return out;
    }

    Status load(const ChannelDescription& channel, EpochTime t0, double duration, KRODataBlockArray& out) override {
        out.clear();
        out.set_names(channel.sta, channel.chan);
        for (const auto& r : rows_) {
            if (r.sta != channel.sta || r.chan != channel.chan) continue;
            // Keeps a row only if its span [time, time + nsamp / samprate) meets [t0, t0 +
            // duration); a row at 100 s with 4800 samples at 80 per second ends at 160 s and meets
            // a request from 150 s.
            if (r.time >= t0 + duration || r.time + r.nsamp / r.samprate <= t0) continue;
            std::ifstream in(folder_ + "/" + r.dfile, std::ios::binary);
            in.seekg(r.foff);
            // Four bytes per sample; a file shorter than foff plus this size fails the read, and
            // blocks appended for earlier rows stay in out.
            std::vector<unsigned char> bytes(static_cast<std::size_t>(r.nsamp) * 4);
            if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
                return Status::failure("cannot read " + r.dfile);
            KRODataBlock block;
            block.sps = r.samprate;
            block.start = r.time;
            block.calib = r.calib;
            block.calper = r.calper;
            for (std::size_t i = 0; i < bytes.size(); i += 4) {
                const unsigned char* b = &bytes[i];
                // "s4" is read most significant byte first, any other datatype least significant
                // first; the signed cast makes bytes FF FF FF FE in s4 order the value -2.
                const std::uint32_t v = r.datatype == "s4"
                                            ? (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3]
                                            : (std::uint32_t(b[3]) << 24) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[1]) << 8) | b[0];
                block.samples.push_back(static_cast<float>(static_cast<std::int32_t>(v)));
            }
            out.append(std::move(block));
        }
        return {};
    }

private:
    std::string folder_;
    std::vector<WfdiscRow> rows_;
};

}  // namespace kro::test
