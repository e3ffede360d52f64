/*
 * Builds channel descriptions from the station table and loads channel blocks from the database.
 * selected_channels pairs each marked slot with its station's window. prefetch fills a map keyed
 * by station and channel; load uses an entry once when its window matches, and otherwise queries
 * that channel alone. The next prefetch or end_prefetch drops the rows no load used.
 */
#include "display/station_channels.hpp"

#include "data/channel_reader.hpp"

namespace kro {

ChannelDescription channel_description(const StationTable& table, int station, int slot) {
    const CScreenFields& s = table.at(station);
    const ChannelSlot& c = s.slots.at(static_cast<std::size_t>(slot));
    ChannelDescription d;
    d.sta = s.name;
    d.chan = c.name;
    d.sps = c.sps;
    d.nindex = s.nindex;
    d.station_index = station;
    d.channel_index = slot;
    d.latitude = c.lat;
    d.longitude = c.lon;
    // The filter is taken from the station's per-slot filters at the same slot index as the
    // channel.
    d.filter = s.filters.at(static_cast<std::size_t>(slot));
    return d;
}

std::vector<ChannelDescription> station_catalogue(const StationTable& table) {
    std::vector<ChannelDescription> all;
    // A slot with an empty name is unused; all kChannelSlots slots of every station are checked.
    for (int s = 0; s < table.count(); ++s)
        for (int slot = 0; slot < kChannelSlots; ++slot)
            if (!table.at(s).slots[static_cast<std::size_t>(slot)].name.empty())
                all.push_back(channel_description(table, s, slot));
    return all;
}

std::vector<SelectedChannel> selected_channels(const StationTable& table) {
    std::vector<SelectedChannel> selected;
    for (int s = 0; s < table.count(); ++s) {
        // The window is computed once per station and shared by all of its marked slots.
        const TimeWindow span{window_start(table.at(s)), window_length(table.at(s))};
        for (int slot = 0; slot < kChannelSlots; ++slot)
            if (table.selected(s, slot)) selected.push_back({channel_description(table, s, slot), span});
    }
    return selected;
}

Status DatabaseChannelSource::load(const ChannelDescription& channel, EpochTime t0, double duration,
                                   KRODataBlockArray& out) {
    const auto it = prefetched_.find({channel.sta, channel.chan});
    // Rows are reused only when t0 and duration equal the prefetched ones exactly. On a mismatch
    // the catalogue is queried again, and the entry stays until the next prefetch or end_prefetch.
    if (it != prefetched_.end() && it->second.t0 == t0 && it->second.duration == duration) {
        read_selected_window(settings_, it->second.rows, channel.sta, channel.chan, t0, t0 + duration, out);
        prefetched_.erase(it);  // a second load of the channel asks the catalogue again
        return {};
    }
    read_channel_window(db_, settings_, channel.sta, channel.chan, t0, t0 + duration, out);
    return {};
}

void DatabaseChannelSource::prefetch(const std::vector<ChannelDescription>& channels, EpochTime t0,
                                     double duration) {
    // Earlier rows are dropped first, so a load never sees rows selected for another window.
    prefetched_.clear();
    std::vector<std::pair<std::string, std::string>> names;
    for (const ChannelDescription& c : channels) names.emplace_back(c.sta, c.chan);
    auto rows = select_channel_windows(db_, settings_, names, t0, t0 + duration);
    // If the batched query fails nothing is stored, and every load falls back to its own query.
    if (!rows) return;
    // Row set i is stored under names[i]; a channel listed twice keeps the rows of its later
    // position.
    for (std::size_t i = 0; i < names.size(); ++i) prefetched_[names[i]] = {t0, duration, std::move((*rows)[i])};
}

}  // namespace kro
