/*
 * Keeps the event's picks in a std::list ordered by arrival time, with at most one pick per
 * station, channel and phase key. insert_phase and move_phase both place a pick after every pick
 * of equal time, so picks with equal times stay in the order they arrived. Lookups and removals
 * search the list from the front, so their cost grows with the number of picks. An optional
 * callback, stored by the header's setter, hands out arids to copies that come in with arid -1.
 */
#include "phases/kro_phases.hpp"

#include <algorithm>
#include <limits>

namespace kro {

PhaseKey key_of(const SEISMIC_PHASE& pick) {
    return PhaseKey{pick.station_index, pick.channel_index, pick.phase_index};
}

SEISMIC_PHASE& KROPhases::insert_phase(const SEISMIC_PHASE& pick) {
    // Removing the old pick first keeps one pick per key, and keeps the search below from
    // comparing against the pick being replaced.
    remove_phase(pick.station_index, pick.channel_index, pick.phase_index);
    SEISMIC_PHASE copy(pick);
    // With no source set, the copy keeps arid -1.
    if (copy.arid == -1 && next_arid_) copy.arid = next_arid_();
    // Strictly later, not later-or-equal: with times 1, 2, 2, 3, a new pick at 2 goes before the
    // 3, behind both existing 2s.
    const auto at = std::find_if(picks_.begin(), picks_.end(), [&](const SEISMIC_PHASE& p) { return p.time > copy.time; });
    // std::list nodes do not move, so the returned reference stays valid until this pick is
    // removed or the list is cleared.
    return *picks_.insert(at, std::move(copy));
}

SEISMIC_PHASE* KROPhases::find_phase(int station, int channel, int phase) {
    for (SEISMIC_PHASE& p : picks_)
        if (p.station_index == station && p.channel_index == channel && p.phase_index == phase) return &p;
    return nullptr;
}

const SEISMIC_PHASE* KROPhases::find_phase(int station, int channel, int phase) const {
    // The const overload reuses the non-const search and changes nothing.
    return const_cast<KROPhases*>(this)->find_phase(station, channel, phase);
}

SEISMIC_PHASE* KROPhases::move_phase(const PhaseKey& key, EpochTime time) {
    const auto it = std::find_if(picks_.begin(), picks_.end(), [&](const SEISMIC_PHASE& p) { return key_of(p) == key; });
    if (it == picks_.end()) return nullptr;
    it->set_time(time);
    // The moved pick is left out of the search so it is never compared with itself. Finding the
    // first later pick puts it after all picks of equal time.
    auto at = std::find_if(picks_.begin(), picks_.end(),
                           [&](const SEISMIC_PHASE& p) { return &p != &*it && p.time > time; });
    // splice relinks the node in place without copying it, so the pointer returned below still
    // points to the moved pick.
    picks_.splice(at, picks_, it);
    return &*it;
}

bool KROPhases::remove_phase(int station, int channel, int phase) {
    const auto it = std::find_if(picks_.begin(), picks_.end(), [&](const SEISMIC_PHASE& p) {
        return p.station_index == station && p.channel_index == channel && p.phase_index == phase;
    });
    if (it == picks_.end()) return false;
    picks_.erase(it);
    return true;
}

SEISMIC_PHASE* KROPhases::phase_at(int position) {
    if (position < 0 || position >= count()) return nullptr;
    // std::list has no random access, so this walks `position` steps from the front.
    return &*std::next(picks_.begin(), position);
}

const SEISMIC_PHASE* KROPhases::phase_at(int position) const { return const_cast<KROPhases*>(this)->phase_at(position); }

double KROPhases::earliest_included_time(int station, std::optional<int> channel) const {
    double earliest = std::numeric_limits<double>::max();
    for (const SEISMIC_PHASE& p : picks_) {
        // Picks that are not included never count, whatever their time.
        if (p.station_index != station || p.included == 0) continue;
        if (channel && p.channel_index != *channel) continue;
        earliest = std::min(earliest, p.time);
    }
    return earliest;
}

int KROPhases::remove_if(const std::function<bool(const SEISMIC_PHASE&)>& remove) {
    const auto before = picks_.size();
    picks_.remove_if(remove);
    // The number removed is the list's size before minus its size after.
    return static_cast<int>(before - picks_.size());
}

}  // namespace kro
