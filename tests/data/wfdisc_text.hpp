#pragma once
// wfdisc lines for tests: each field written at its column of the 283.

#include <string>

namespace kro::test {

struct WfdiscFields {
    std::string sta = "ABC";
    std::string chan = "BHZ";
    std::string time = "1000.00000";
    std::string endtime = "1001.00000";
    std::string nsamp = "2";
    std::string samprate = "2.0";
    std::string calib = "1.0";
    std::string calper = "1.0";
    std::string datatype = "s4";
    std::string dir = ".";
    std::string dfile = "abc.w";
    std::string foff = "0";
};

// The line without its line end.
inline std::string wfdisc_text(const WfdiscFields& f) {
    std::string line(283, ' ');
    auto put = [&](std::size_t column, const std::string& text) { line.replace(column - 1, text.size(), text); };
    put(1, f.sta);
    put(8, f.chan);
    put(17, f.time);
    put(62, f.endtime);
    put(80, f.nsamp);
    put(89, f.samprate);
    put(101, f.calib);
    put(118, f.calper);
    put(144, f.datatype);
    put(149, f.dir);
    put(214, f.dfile);
    put(247, f.foff);
    return line;
}

}  // namespace kro::test
