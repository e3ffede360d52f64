#pragma once
// What the pick dialogs do to the pick list: the mark dialog builds a pick
// from a marked onset (and copies it to the other channels of the
// station), the phase editor changes a pick in place, "Insert phase"
// builds a pick from typed values. The dialogs only collect a PickForm.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/time.hpp"
#include "phases/kro_phases.hpp"
#include "phases/phase_names.hpp"

namespace kro {

// The values of the pick form (first motion, weight, onset radio groups,
// phase, "Type of channel", "Comment", "Type of filter/simulation").
struct PickForm {
    std::string phase;
    int first_motion = kFirstMotionUnknown;  // 0-8
    int weight_class = 4;                    // 0-4
    int onset = kOnsetEmergent;              // 0-3
    std::string channel_type;                // one of pick_channel_types()
    std::string comment;                     // at most kRemarkLength characters
    std::string filter;
    bool copy_to_other_channels = false;
};

inline constexpr int kRemarkLength = 80;

// "BP", "SP", "LP", "MP", "BH": the entries of "Type of channel".
const std::vector<std::string>& pick_channel_types();

// The pick of a marked onset on a channel: the form's phase (nothing when
// it is not in the table), first motion, weight and onset; time and its
// calendar copy; deltim = the uncertainty (s); included when the phase's
// curve is available; own; channel type, remark and amplitude filter from
// the form.
std::optional<SEISMIC_PHASE> marked_pick(const PickForm& form, int station, int channel, EpochTime time,
                                         double uncertainty, const PhaseNameTable& names);

// Inserts the pick and, for each channel slot of `other_channels` that
// differs from the pick's, a copy on that channel. Gives the channel slots
// that received a pick, the pick's own first.
std::vector<int> insert_marked_pick(KROPhases& picks, const SEISMIC_PHASE& pick, const std::vector<int>& other_channels);

enum class PhaseEdit {
    Changed,
    AlreadyExists,  // "Selected phase already exists"
    UnknownPhase,   // the form's phase is not in the table
    NoPick,         // the pick of the row is gone
};

// The phase editor's "Ok" on the pick with `key`: first motion, weight,
// onset, the phase (the time and the list order stay), remark, channel
// type; own = 1; the included flag is cleared when the phase's curve is
// not available. A new phase that the channel already has is refused and
// nothing changes. `key` becomes the pick's key after the change.
PhaseEdit edit_phase(KROPhases& picks, PhaseKey& key, const PickForm& form, const PhaseNameTable& names);

// The form as the phase editor opens on a pick.
PickForm form_of(const SEISMIC_PHASE& pick, const PhaseNameTable& names);

// "Insert phase": a pick of that key at that time with its calendar copy,
// onset, weight and first motion; included when the curve is available.
SEISMIC_PHASE inserted_pick(const PhaseKey& key, EpochTime time, const PickForm& form, const PhaseNameTable& names);

// The time of "Insert phase": a date "dd/mm/yyyy" ("-" and "." also
// separate) and a time of day "h:m:s.ds" (":", "," or blank between the
// parts; minutes and seconds may be left out). Nothing when the date is
// not a calendar date; the time of day must lie within the day.
std::optional<EpochTime> insert_time(std::string_view date, std::string_view time_of_day);
// Whether the date text is a calendar date ("Enter correct date" otherwise).
bool valid_insert_date(std::string_view date);

}  // namespace kro
