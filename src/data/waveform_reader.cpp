/*
 * Reads stored waveform segments into blocks of float samples for a time window. Catalogue rows,
 * FILELIST or wfdisc, are turned into a SegmentSource, checked by segment_fault and passed to
 * read_segment. read_segment uses cut_to_window to pick the first sample and the sample count, and
 * read_samples to fill the block from the file, with zeros where the file gives nothing. Rows that
 * fail a check come back as messages; rows with no whole sample in the window are skipped
 * silently. blocks_in_window applies the same cut to blocks already in memory.
 */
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
    // %.15g shows an epoch time such as 1234567890.123 with all its digits in messages.
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

// Fills `block` with `n` samples: what `file` (when given) holds of them
// from `position`, zeros for the rest. The samples are zeroed and read
// piece by piece, so a piece is still in the cache when the read
// overwrites its zeros: one pass over fresh memory instead of two.
void read_samples(const RegularFile* file, int code, long long position, std::int64_t n, KRODataBlock& block) {
    constexpr std::size_t kPieceSamples = std::size_t{1} << 16;
    const auto size = static_cast<std::uint64_t>(bytes_per_sample(code));
    const auto start = static_cast<std::uint64_t>(position);
    // held counts only whole samples from position to the end of the file; a position at or past
    // the end, or no file, gives 0, and the block is all zeros.
    const std::uint64_t held = file && start < file->size() ? (file->size() - start) / size : 0;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(held, static_cast<std::uint64_t>(n)));
    block.samples.clear();
    // Reserving n up front keeps the piecewise resizes and the final resize to n within one
    // allocation.
    block.samples.reserve(static_cast<std::size_t>(n));
    // The file's floats are the block's when it stores little-endian
    // floats: read in place. Other codes are decoded from a piece of bytes.
    const bool in_place = code == kFloat32LE && std::endian::native == std::endian::little;
    std::vector<unsigned char> bytes;
    for (std::size_t done = 0; done < count;) {
        const std::size_t piece = std::min(kPieceSamples, count - done);
        // Growing by one piece zeroes only that piece, just before the read overwrites it.
        block.samples.resize(done + piece);
        float* out = block.samples.data() + done;
        std::size_t got = 0;
        if (in_place) {
            // read_at returns bytes, and dividing by size drops a trailing partial sample: 10
            // bytes of 4-byte samples give 2.
            got = file->read_at(start + done * size, out, piece * size) / size;
            // Zeros again behind the last whole sample the file gave.
            std::fill(out + got, out + piece, 0.0f);
        } else {
            bytes.resize(piece * size);
            got = file->read_at(start + done * size, bytes.data(), piece * size) / size;
            // Only the samples the read gave are decoded; the rest of the piece keeps the zeros
            // from resize.
            decode_samples(code, bytes.data(), got, out);
        }
        done += piece;
        // A short read means the file ended early; the remaining samples are zeroed by the final
        // resize.
        if (got < piece) break;
    }
    // Pads with zeros up to n, covering samples past the file's end or the case with no file.
    block.samples.resize(static_cast<std::size_t>(n));
}

}  // namespace

std::string join_stored_path(const std::string& folder, const std::string& stored) {
    std::string path = folder;
    // A '\' separator is added only when the folder does not already end in one; an empty folder
    // gives a path that starts with '\'.
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
    path += stored;
    return native_path(path);
}

std::optional<std::string> segment_fault(const SegmentSource& segment) {
    // The checks run in this order so each one can rely on the earlier ones: the sample-count
    // product further down needs a positive rate and a finite length.
    if (!is_valid_time(segment.tbegin))
        return "the start time " + number_text(segment.tbegin) + " is not a time between the years 1 and 9999";
    // Written as a negated range so that a NaN rate also fails.
    if (!(segment.sps > 0.0 && segment.sps <= kMaxSampleRate))
        return "the sampling rate " + number_text(segment.sps) + " is not above 0 and at most " +
               number_text(kMaxSampleRate);
    if (!(segment.duration >= 0.0 && std::isfinite(segment.duration)))
        return "the length " + number_text(segment.duration) + " s is not 0 or more";
    // Bounds the sample count before anything is allocated: a length of L seconds at 100 sps gives
    // 100·L samples, which must not exceed kMaxSegmentSamples.
    if (segment.duration * segment.sps > kMaxSegmentSamples)
        return "the length " + number_text(segment.duration) + " s at " + number_text(segment.sps) +
               " samples/s holds more than " + number_text(kMaxSegmentSamples) + " samples";
    // The end is checked as well, since a valid start plus a long length can pass the year 9999.
    if (!is_valid_time(segment.tbegin + segment.duration))
        return "the segment ends after the year 9999 (length " + number_text(segment.duration) + " s)";
    if (segment.offset < 0) return "the byte offset " + std::to_string(segment.offset) + " is negative";
    return std::nullopt;
}

std::optional<WindowCut> cut_to_window(EpochTime tbegin, double duration, double sps, EpochTime t1, EpochTime t2) {
    const double segment_end = tbegin + duration;
    WindowCut cut;
    double samples = 0.0;
    // A segment starting exactly at t2 gets 0 samples plus the tolerance, so it yields no block.
    if (tbegin >= t1 && tbegin <= t2) {
        // 1. The segment starts inside the window.
        cut.start = tbegin;
        samples = (std::min(segment_end, t2) - cut.start) * sps;
    } else if (t1 > tbegin && t1 < segment_end) {
        // 2. The window starts inside the segment: start on the file's own grid.
        cut.skip = static_cast<long long>(std::trunc((t1 - tbegin) * sps));
        cut.start = tbegin + static_cast<double>(cut.skip) / sps;
        // Counts from the grid start to the earlier of the segment end and t2: with t2 = 1.0 this
        // gives (1.0 − 0.2)·10 = 8 samples.
        samples = (std::min(segment_end, t2) - cut.start) * sps;
    }
    // 3./4. No whole sample: no block. Counts are 32-bit, and the segment's
    // own length bounds them. Times near 1e9 s carry rounding errors of
    // about 1e-7 s, which must not cost a sample that lies inside (a
    // segment of 1001 samples at 100 sps keeps 1001).
    samples += kSampleCountTolerance;
    // Negated so that a NaN from any input also gives no block; a window entirely before or after
    // the segment leaves only the tolerance.
    if (!(samples >= 1.0)) return std::nullopt;
    // trunc drops a partial sample, and the cap keeps the count within kMaxSegmentSamples.
    cut.count = static_cast<std::int64_t>(std::min(std::trunc(samples), kMaxSegmentSamples));
    return cut;
}

KRODataBlockArray blocks_in_window(const KRODataBlockArray& array, EpochTime t1, EpochTime t2) {
    KRODataBlockArray out(array.sta(), array.chan());
    // Non-finite window edges give an empty array that still carries the source's names.
    if (!std::isfinite(t1) || !std::isfinite(t2)) return out;
    for (const KRODataBlock& block : array.blocks()) {
        if (!(block.sps > 0.0) || block.samples.empty()) continue;
        // The block's length is taken from its sample count, so the cut cannot reach past its
        // samples.
        const auto cut = cut_to_window(block.start, static_cast<double>(block.samples.size()) / block.sps, block.sps,
                                       t1, t2);
        if (!cut) continue;
        // skip is clamped to the block and count to what remains after it, so rounding in
        // cut_to_window cannot index past the samples.
        const auto first = static_cast<std::size_t>(std::clamp<long long>(cut->skip, 0, block.count()));
        const std::size_t count = std::min(static_cast<std::size_t>(cut->count), block.samples.size() - first);
        if (count == 0) continue;
        KRODataBlock part;
        part.samples.assign(block.samples.begin() + static_cast<std::ptrdiff_t>(first),
                            block.samples.begin() + static_cast<std::ptrdiff_t>(first + count));
        part.sps = block.sps;
        part.start = cut->start;
        part.calib = block.calib;
        part.calper = block.calper;
        out.append(std::move(part));
    }
    return out;
}

bool read_segment(KRODataBlock& block, const SegmentSource& segment, EpochTime t1, EpochTime t2,
                  const std::optional<std::string>& data_folder) {
    block.samples.clear();
    // On a fault or a non-finite window edge, only the samples are cleared; start and sps keep
    // their earlier values.
    if (segment_fault(segment) || !std::isfinite(t1) || !std::isfinite(t2)) return false;
    const auto cut = cut_to_window(segment.tbegin, segment.duration, segment.sps, t1, t2);
    if (!cut) return false;
    const double sps = segment.sps;
    const long long skip = cut->skip;
    const EpochTime start = cut->start;
    const std::int64_t n = cut->count;

    // 5./6. n samples at the computed start: what the file gives, zeros
    // for the rest (all of them when the file cannot be read or its code
    // is not decoded).
    block.start = start;
    block.sps = sps;
    RegularFile file;
    bool readable = false;
    // Only decoded codes open the file; any other code still gives a block of n zeros, so the
    // window keeps its time span.
    if (is_decoded_code(segment.code)) {
        const std::string path =
            data_folder ? join_stored_path(*data_folder, segment.path) : native_path(segment.path);
        readable = file.open(path);
    }
    // With no readable file, size is 0 and read_samples gets no file, so every sample is zero.
    const auto size = readable ? static_cast<long long>(bytes_per_sample(segment.code)) : 0;
    // The file position is the row's byte offset plus the skipped samples: offset 512, skip 2 and
    // 4-byte samples give 520.
    read_samples(readable ? &file : nullptr, segment.code, segment.offset + skip * size, n, block);
    return true;
}

std::vector<std::string> read_filelist_segments(const std::vector<FileListSegmentRow>& rows, const std::string& sta,
                                                const std::string& chan, EpochTime t1, EpochTime t2,
                                                const std::string& data_folder, KRODataBlockArray& array) {
    array.clear();
    array.set_names(sta, chan);
    std::vector<std::string> refused;
    for (const FileListSegmentRow& row : rows) {
        // Rows without a start or a path are dropped without a message.
        if (!row.tbegin || !row.cpath) continue;
        const std::string what = "The FILELIST row of " + sta + " " + chan + " starting at " +
                                 number_text(*row.tbegin) + " (" + quoted_name(*row.cpath) + ")";
        // A path that leaves the data folder is refused before any file is opened.
        if (!stays_inside(*row.cpath)) {
            refused.push_back(what + " names a file outside the data folder");
            continue;
        }
        SegmentSource segment;
        segment.path = *row.cpath;
        // Missing fields take defaults that segment_fault then judges: a missing rate becomes 0
        // and is refused, and a missing offset becomes 512.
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
        // A row with nothing in the window yields no block and no message.
        if (!read_segment(block, segment, t1, t2, data_folder)) continue;
        if (row.calib && row.calper) {
            block.calib = *row.calib;
            block.calper = *row.calper;
        } else {
            // A FILELIST row lacking either calibration value gets -1 for both, while the wfdisc
            // reader uses 1.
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
        // Rows without a time or a sample count, or whose datatype has no reader code, are skipped
        // without a message.
        if (!row.time || !row.nsamp) continue;
        const auto code = reader_code_for_datatype(row.datatype);
        if (!code) continue;
        const std::string what = "The wfdisc row of " + sta + " " + chan + " starting at " + number_text(*row.time) +
                                 " (" + quoted_name(row.dir) + ", " + quoted_name(row.dfile) + ")";
        // A dir listed in mapping is replaced by its folder; the check that dir stays inside the
        // data folder applies only to unmapped dirs.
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
        // Mapped dirs bypass the data folder, and unmapped ones are joined under it with '\'.
        segment.path = mapped != mapping.end() ? mapped->second + "\\" + row.dfile
                                               : data_folder + "\\" + row.dir + "\\" + row.dfile;
        segment.offset = row.foff.value_or(0);
        segment.tbegin = *row.time;
        segment.sps = row.samprate.value_or(0.0);
        // The length comes from nsamp: 6000 samples at 100 sps give 60 s; a missing rate gives 0,
        // which segment_fault then refuses.
        segment.duration = segment.sps > 0.0 ? *row.nsamp / segment.sps : 0.0;
        segment.code = *code;
        if (const auto fault = segment_fault(segment)) {
            refused.push_back(what + ": " + *fault);
            continue;
        }
        KRODataBlock block;
        // nullopt tells read_segment that the path is already complete.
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
