#pragma once
// Where the waveform window gets its channels and their samples. The reader
// of the file catalogue implements ChannelSource; the window asks it for
// the blocks of one station channel over one time window.

#include <string>
#include <vector>

#include "core/status.hpp"
#include "core/time.hpp"
#include "data/data_block.hpp"
#include "dsp/pane_filter.hpp"

namespace kro {

// A channel the window can show.
struct ChannelDescription {
    std::string sta;
    std::string chan;
    double sps = 0.0;              // nominal sampling rate, samples per second
    int nindex = 0;                // NINDEX of the station's SITE row
    int station_index = 0;         // position in the station table
    int channel_index = 0;         // slot 0-23
    double latitude = 0.0, longitude = 0.0;  // degrees
    FilterRecord filter;           // the slot's filter record
};

class ChannelSource {
public:
    virtual ~ChannelSource() = default;
    // Fills `out` (cleared first) with the blocks of the channel that overlap
    // [t0, t0 + duration). A failure keeps whatever blocks were read.
    virtual Status load(const ChannelDescription& channel, EpochTime t0, double duration, KRODataBlockArray& out) = 0;
    // Told before `channels` are loaded one by one over [t0, t0 + duration):
    // a source may look up what they need at once (one query instead of one
    // per channel) and answer their loads from it. What it keeps is
    // forgotten at end_prefetch(), which the caller calls when the loads
    // are done; a load of another window or channel is answered as usual.
    virtual void prefetch(const std::vector<ChannelDescription>& channels, EpochTime t0, double duration) {
        static_cast<void>(channels), static_cast<void>(t0), static_cast<void>(duration);
    }
    virtual void end_prefetch() {}
};

// Prefetches for its lifetime: the loads inside its scope may be answered
// from one lookup.
class PrefetchScope {
public:
    PrefetchScope(ChannelSource* source, const std::vector<ChannelDescription>& channels, EpochTime t0,
                  double duration)
        : source_(source) {
        if (source_) source_->prefetch(channels, t0, duration);
    }
    ~PrefetchScope() {
        if (source_) source_->end_prefetch();
    }
    PrefetchScope(const PrefetchScope&) = delete;
    PrefetchScope& operator=(const PrefetchScope&) = delete;

private:
    ChannelSource* source_;
};

// Synthetic seismograms for demonstrations and benchmarks: low noise with
// a P and an S wave train of a local event at `event_time`, different per
// station and component, at the channel's rate. Covers [begin, begin + length).
class SyntheticChannelSource final : public ChannelSource {
public:
    SyntheticChannelSource(EpochTime begin, double length, EpochTime event_time);
    Status load(const ChannelDescription& channel, EpochTime t0, double duration, KRODataBlockArray& out) override;

    // Six channels of two stations (three components each) at 100 samples/s.
    static std::vector<ChannelDescription> demo_channels();

private:
    EpochTime begin_;
    double length_;
    EpochTime event_time_;
};

}  // namespace kro
