#pragma once
// Values a pick's CSS 3.0 rows carry in the same way wherever they are
// written (the CSS 3.0 database and the flat files): lower-cased channel
// names, julian dates, first-motion and onset codes.

#include <string>
#include <string_view>

namespace kro {

std::string css_lower(std::string_view text);

// CSS julian date (yyyyddd) of an epoch time; -1 for a time no calendar holds.
int css_jdate(double t);

// First-motion code 5 "c.", 6 "d.", 7 ".u", 8 ".r"; "-" for every other code.
std::string css_first_motion(int code);

// Onset 0 "e", 1 "i", 2 "w"; "-" for every other onset.
std::string css_onset_quality(int onset);

}  // namespace kro
