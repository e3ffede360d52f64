#pragma once
// One gap-free run of samples of one channel, as read from a waveform file
// of another format (MiniSEED, SAC) before it is stored in the file store.

#include <string>
#include <vector>

#include "core/time.hpp"

namespace kro {

struct WaveformSegment {
    std::string network;   // "" when the file names none
    std::string station;
    std::string location;  // "" when the file names none
    std::string channel;
    EpochTime start = 0;   // time of the first sample
    double sps = 0;        // samples per second
    std::vector<float> samples;

    EpochTime end() const { return start + static_cast<double>(samples.size()) / sps; }
};

}  // namespace kro
