#pragma once
// The filter page ("Select bandpass and type of filter"): cut-offs, type,
// order and phase of a filter record, with the list of stored filters and
// their Save, Remove and Select buttons.

#include <QWidget>
#include <string_view>

#include "core/messenger.hpp"
#include "core/settings_tree.hpp"
#include "core/status.hpp"
#include "dsp/pane_filter.hpp"

namespace kro {

// The page's check before it is left or a filter saved: both frequencies
// read as finite numbers of 0 or more, the lower one not above the upper
// one, and the order a whole number from 1 to 10.
Status check_filter_page(std::string_view low_text, std::string_view high_text, std::string_view order_text);

// Shows the page on `record` (named filters under "KRO\Butter Filter" of
// `tree`); on OK stores the page into the record and returns true.
bool edit_filter_page(QWidget* parent, SettingsTree& tree, Messenger& messenger, FilterRecord& record);

}  // namespace kro
