#pragma once
// A pane's filter record at work: its description text and the filtering
// of a pane's series.

#include <span>
#include <string>

#include "core/status.hpp"
#include "data/filter_record.hpp"

namespace kro {

// What a pane reports about its processing: "unfilter" without processed
// data; "%.4f %.4f %d %1s %1c" (low, high, order, B/L/R/H, 0 for zero phase
// or C for causal) for types 0-3; the conversion's name ("DIS", "WA_A", ...)
// for conversion codes; empty for anything else.
std::string filter_description(const FilterRecord& record, bool has_processed_data);

// The number of samples a pane filters: trunc(trunc(span length) * rate).
long long filter_series_length(double span_seconds, double sps);

// Filters a pane's series in place as the pane does: when the upper
// cut-off does not lie below the Nyquist frequency it is lowered to
// rate/2 - 0.1 (or to highest_cutoff of dsp/butterworth.hpp where that is
// lower, above 200 samples per second); the mean is removed, the order
// clamped to 1-10, 5 % of each end tapered, then the record's design is
// applied, causal or zero phase. sps in samples per second. A failure
// leaves the series unchanged: conversion codes and type 4 have no filter
// design; cut-offs that the design refuses (check_cutoffs, after the
// lowering), a rate that is not a positive number, samples that are not
// finite, and a result that leaves the single-precision range are refused
// with a message.
Status filter_pane(std::span<float> series, double sps, const FilterRecord& record);

// Why a pane of `sps` samples per second cannot be filtered with the record
// as it stands, or an empty status: a type without a filter design, an
// order outside 1-10, or cut-offs that check_cutoffs refuses at that rate
// (an upper cut-off at or above the Nyquist frequency is refused here,
// not lowered as filter_pane would).
Status check_filter_record(const FilterRecord& record, double sps);

}  // namespace kro
