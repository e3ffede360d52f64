// wfdisc files line by line through the column reader and the checks the
// CSS 3.0 import makes: none may crash or overflow, and a line the checks
// pass must give a stored file name and a header that reads back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/file_store.hpp"
#include "data/waveform_reader.hpp"
#include "data/wfdisc_line.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto w = kro::parse_wfdisc_line(line);
        if (!w) continue;
        const kro::WfdiscSegmentRow row = kro::wfdisc_segment_row(*w);
        kro::SegmentSource segment;
        segment.tbegin = *row.time;
        segment.sps = *row.samprate;
        segment.duration = segment.sps > 0.0 ? *row.nsamp / segment.sps : 0.0;
        segment.offset = *row.foff;
        kro::segment_fault(segment);
        if (kro::wfdisc_line_fault(*w)) continue;
        if (kro::segment_fault(segment)) std::abort();  // the import's checks cover the reader's
        const double duration = static_cast<double>(w->nsamp) / static_cast<double>(w->samprate);
        kro::store_relative_path(w->sta, w->chan, w->time, 2);
        const auto header = kro::parse_store_header(kro::store_header(w->sta, w->chan, w->time, duration, w->samprate));
        if (!header || header->station != w->sta || header->channel != w->chan) std::abort();
    }
    return 0;
}
