#include "data/waveform_reader.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/config.hpp"
#include "data/path_names.hpp"
#include "data/regular_file.hpp"
#include "data/sample_encoding.hpp"
#include "data/wfdisc_line.hpp"

namespace kro {

namespace {
// In samples: far above the rounding error of epoch times, far below any
// real offset.
constexpr double kSampleCountTolerance = 1e-4;

std::string number_text(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

// Reads what the file holds of `n` samples from `position` into the zeros
// of `block`; the rest stays 0.
void read_samples(const RegularFile& file, int code, long long position, std::int64_t n, KRODataBlock& block) {
    const auto size = static_cast<std::uint64_t>(bytes_per_sample(code));
    const auto start = static_cast<std::uint64_t>(position);
    const std::uint64_t held = start < file.size() ? (file.size() - start) / size : 0;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(held, static_cast<std::uint64_t>(n)));
    if (count == 0) return;
    if (code == kFloat32LE && std::endian::native == std::endian::little) {
        // The file's floats are the block's: read them in place, and put
        // back the zeros behind the last whole sample the file gave.
        const std::size_t got = file.read_at(start, block.samples.data(), count * size);
        std::fill(block.samples.begin() + static_cast<std::ptrdiff_t>(got / size), block.samples.end(), 0.0f);
        return;
    }
    const auto bytes = std::make_unique_for_overwrite<unsigned char[]>(count * size);
    const std::size_t got = file.read_at(start, bytes.get(), count * size);
    decode_samples(code, bytes.get(), got / size, block.samples.data());
}

}  // namespace

std::string join_stored_path(const std::string& folder, const std::string& stored) {
    std::string path = folder;
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
    path += stored;
    return native_path(path);
}

std::optional<std::string> segment_fault(const SegmentSource& segment) {
    if (!is_valid_time(segment.tbegin))
        return "the start time " + number_text(segment.tbegin) + " is not a time between the years 1 and 9999";
    if (!(segment.sps > 0.0 && segment.sps <= kMaxSampleRate))
        return "the sampling rate " + number_text(segment.sps) + " is not above 0 and at most " +
               number_text(kMaxSampleRate);
    if (!(segment.duration >= 0.0 && std::isfinite(segment.duration)))
        return "the length " + number_text(segment.duration) + " s is not 0 or more";
    if (segment.duration * segment.sps > kMaxSegmentSamples)
        return "the length " + number_text(segment.duration) + " s at " + number_text(segment.sps) +
               " samples/s holds more than " + number_text(kMaxSegmentSamples) + " samples";
    if (!is_valid_time(segment.tbegin + segment.duration))
        return "the segment ends after the year 9999 (length " + number_text(segment.duration) + " s)";
    if (segment.offset < 0) return "the byte offset " + std::to_string(segment.offset) + " is negative";
    return std::nullopt;
}

bool read_segment(KRODataBlock& block, const SegmentSource& segment, EpochTime t1, EpochTime t2,
                  const std::optional<std::string>& data_folder) {
    block.samples.clear();
    if (segment_fault(segment) || !std::isfinite(t1) || !std::isfinite(t2)) return false;
    const double sps = segment.sps;
    const double tbegin = segment.tbegin;
    const double segment_end = tbegin + segment.duration;

    long long skip = 0;
    EpochTime start = 0.0;
    double samples = 0.0;
    if (tbegin >= t1 && tbegin <= t2) {
        // 1. The segment starts inside the window.
        start = tbegin;
        samples = (std::min(segment_end, t2) - start) * sps;
    } else if (t1 > tbegin && t1 < segment_end) {
        // 2. The window starts inside the segment: start on the file's own grid.
        skip = static_cast<long long>(std::trunc((t1 - tbegin) * sps));
        start = tbegin + static_cast<double>(skip) / sps;
        samples = (std::min(segment_end, t2) - start) * sps;
    }
    // 3./4. No whole sample: no block. Counts are 32-bit, and the segment's
    // own length bounds them. Times near 1e9 s carry rounding errors of
    // about 1e-7 s, which must not cost a sample that lies inside (a
    // segment of 1001 samples at 100 sps keeps 1001).
    samples += kSampleCountTolerance;
    if (!(samples >= 1.0)) return false;
    const auto n = static_cast<std::int64_t>(std::min(std::trunc(samples), kMaxSegmentSamples));

    // 5. n zeros at the computed start.
    block.samples.assign(static_cast<std::size_t>(n), 0.0f);
    block.start = start;
    block.sps = sps;

    // 6. Read what the file gives; the rest stays 0.
    if (!is_decoded_code(segment.code)) return true;
    const std::string path = data_folder ? join_stored_path(*data_folder, segment.path) : native_path(segment.path);
    RegularFile file;
    if (!file.open(path)) return true;
    const auto size = static_cast<long long>(bytes_per_sample(segment.code));
    read_samples(file, segment.code, segment.offset + skip * size, n, block);
    return true;
}

std::vector<std::string> read_filelist_segments(const std::vector<FileListSegmentRow>& rows, const std::string& sta,
                                                const std::string& chan, EpochTime t1, EpochTime t2,
                                                const std::string& data_folder, KRODataBlockArray& array) {
    array.clear();
    array.set_names(sta, chan);
    std::vector<std::string> refused;
    for (const FileListSegmentRow& row : rows) {
        if (!row.tbegin || !row.cpath) continue;
        const std::string what = "The FILELIST row of " + sta + " " + chan + " starting at " +
                                 number_text(*row.tbegin) + " (" + quoted_name(*row.cpath) + ")";
        if (!stays_inside(*row.cpath)) {
            refused.push_back(what + " names a file outside the data folder");
            continue;
        }
        SegmentSource segment;
        segment.path = *row.cpath;
        segment.offset = row.foff.value_or(512);
        segment.tbegin = *row.tbegin;
        segment.duration = row.tqty.value_or(0.0);
        segment.sps = row.sps.value_or(0.0);
        segment.code = row.datatype.value_or(-1);
        if (const auto fault = segment_fault(segment)) {
            refused.push_back(what + ": " + *fault);
            continue;
        }
        KRODataBlock block;
        if (!read_segment(block, segment, t1, t2, data_folder)) continue;
        if (row.calib && row.calper) {
            block.calib = *row.calib;
            block.calper = *row.calper;
        } else {
            block.calib = -1.0;
            block.calper = -1.0;
        }
        array.append(std::move(block));
    }
    return refused;
}

WfdiscSegmentRow wfdisc_segment_row(const WfdiscLine& line) {
    WfdiscSegmentRow row;
    row.time = line.time;
    row.samprate = line.samprate;
    row.nsamp = static_cast<int>(line.nsamp);
    row.foff = line.foff;
    row.datatype = line.datatype;
    row.dir = line.dir;
    row.dfile = line.dfile;
    row.calib = line.calib;
    row.calper = line.calper;
    return row;
}

std::vector<std::string> read_wfdisc_segments(const std::vector<WfdiscSegmentRow>& rows, const std::string& sta,
                                              const std::string& chan, EpochTime t1, EpochTime t2,
                                              const std::string& data_folder, const FolderMapping& mapping,
                                              KRODataBlockArray& array) {
    array.clear();
    std::vector<std::string> refused;
    for (const WfdiscSegmentRow& row : rows) {
        if (!row.time || !row.nsamp) continue;
        const auto code = reader_code_for_datatype(row.datatype);
        if (!code) continue;
        const std::string what = "The wfdisc row of " + sta + " " + chan + " starting at " + number_text(*row.time) +
                                 " (" + quoted_name(row.dir) + ", " + quoted_name(row.dfile) + ")";
        const auto mapped = std::find_if(mapping.begin(), mapping.end(), [&](const auto& m) { return m.first == row.dir; });
        if (!is_plain_name(row.dfile)) {
            refused.push_back(what + ": dfile is not a file name");
            continue;
        }
        if (mapped == mapping.end() && !row.dir.empty() && !stays_inside(row.dir)) {
            refused.push_back(what + ": dir leads out of the data folder");
            continue;
        }
        SegmentSource segment;
        segment.path = mapped != mapping.end() ? mapped->second + "\\" + row.dfile
                                               : data_folder + "\\" + row.dir + "\\" + row.dfile;
        segment.offset = row.foff.value_or(0);
        segment.tbegin = *row.time;
        segment.sps = row.samprate.value_or(0.0);
        segment.duration = segment.sps > 0.0 ? *row.nsamp / segment.sps : 0.0;
        segment.code = *code;
        if (const auto fault = segment_fault(segment)) {
            refused.push_back(what + ": " + *fault);
            continue;
        }
        KRODataBlock block;
        if (!read_segment(block, segment, t1, t2, std::nullopt)) continue;
        if (row.calib && row.calper) {
            block.calib = *row.calib;
            block.calper = *row.calper;
        } else {
            block.calib = 1.0;
            block.calper = 1.0;
        }
        array.append(std::move(block));
    }
    array.set_names(sta, chan);
    return refused;
}

}  // namespace kro
