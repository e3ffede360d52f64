#include "data/mseed_file.hpp"

#include <libmseed.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <tuple>

#include "core/parallel_for.hpp"

namespace kro {

namespace {

// libmseed writes its diagnostics to standard error; the reader reports
// through its problems instead.
void silent(char*) {}

void silence_libmseed() {
    static std::once_flag once;
    std::call_once(once, [] { ms_loginit(silent, nullptr, silent, nullptr); });
}

struct MsrDeleter {
    void operator()(MSRecord* msr) const { msr_free(&msr); }
};
using MsrPtr = std::unique_ptr<MSRecord, MsrDeleter>;

// What a record's header says: its channel, first sample, rate and count.
struct Record {
    std::string network, station, location, channel;
    EpochTime start = 0;
    double sps = 0;
    std::size_t samples = 0;
};

std::string offset_text(std::size_t offset) { return "The record at byte " + std::to_string(offset); }

// The samples of a decoded record as floats into `out` (room for exactly
// msr.numsamples); false for text records and non-finite values.
bool record_samples(const MSRecord& msr, float* out, std::string& why) {
    const auto n = static_cast<std::size_t>(msr.numsamples);
    switch (msr.sampletype) {
        case 'i': {
            const auto* v = static_cast<const std::int32_t*>(msr.datasamples);
            for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(v[i]);
            return true;
        }
        case 'f': {
            const auto* v = static_cast<const float*>(msr.datasamples);
            for (std::size_t i = 0; i < n; ++i) {
                if (!std::isfinite(v[i])) {
                    why = "holds a sample that is not a finite number";
                    return false;
                }
                out[i] = v[i];
            }
            return true;
        }
        case 'd': {
            const auto* v = static_cast<const double*>(msr.datasamples);
            for (std::size_t i = 0; i < n; ++i) {
                if (!std::isfinite(v[i]) || std::fabs(v[i]) > std::numeric_limits<float>::max()) {
                    why = "holds a sample that is not a finite number within the range of a float";
                    return false;
                }
                out[i] = static_cast<float>(v[i]);
            }
            return true;
        }
        default:
            why = "holds text, not samples";
            return false;
    }
}

// Why the data section of a record cannot be decoded safely; "" when it
// can. Only the encodings seismic data come in are decoded: 16- and 32-bit
// integers, 32- and 64-bit floats, Steim-1 and Steim-2 (whose decoders stop
// at the end of the record), and text.
std::string data_fault(const MSRecord& msr, int length) {
    if (msr.samplecnt < 0) return "has a negative sample count";
    if (msr.samplecnt == 0) return {};
    const int data_offset = msr.fsdh ? msr.fsdh->data_offset : 0;
    if (data_offset < 48 || data_offset >= length) return "has its data outside the record";
    const auto room = static_cast<std::int64_t>(length - data_offset);
    std::int64_t bytes_per_sample = 0;
    switch (msr.encoding) {
        case DE_ASCII: bytes_per_sample = 1; break;
        case DE_INT16: bytes_per_sample = 2; break;
        case DE_INT32:
        case DE_FLOAT32: bytes_per_sample = 4; break;
        case DE_FLOAT64: bytes_per_sample = 8; break;
        case DE_STEIM1:
        case DE_STEIM2: return {};
        default: return "has the data encoding " + std::to_string(msr.encoding) + ", which is not read";
    }
    if (msr.samplecnt > room / bytes_per_sample)
        return "claims " + std::to_string(msr.samplecnt) + " samples, more than its " + std::to_string(room) +
               " data bytes hold";
    return {};
}

// A record found by the scan: where it lies, and why it is not used (""
// when it is).
struct Slot {
    std::size_t offset = 0;
    int length = 0;
    std::string problem;
    Record record;
    bool used = false;
    float* destination = nullptr;  // where its samples go in their run
};

// Finds the record at `offset` and checks its header; gives the bytes it
// takes, or 0 when reading has to stop there (the problem then says why).
// `previous` is the length of the record before, 0 at the start. `header`
// is reused from record to record.
std::size_t scan_record(std::string_view bytes, std::size_t offset, std::size_t previous, MsrPtr& header,
                        std::vector<char>& scratch, Slot& slot) {
    slot.offset = offset;
    const std::size_t left = bytes.size() - offset;
    // libmseed reads from a writable buffer: each record is copied to a
    // scratch buffer of its own rather than the whole file at once.
    // The length is found in the first few kilobytes (blockette 1000); a
    // record without one is measured by libmseed to the next header, up to
    // the largest record length.
    int length = 0;
    for (const std::size_t window : {std::size_t{8192}, std::size_t{1} << 20}) {
        const std::size_t probe = std::min(left, window);
        scratch.assign(bytes.data() + offset, bytes.data() + offset + probe);
        length = ms_detect(scratch.data(), static_cast<int>(probe));
        if (length != 0 || probe == left) break;
    }
    if (length < 0 && left < previous) {
        // Too few bytes for another record of the file's length: the last
        // record lost its beginning or its end.
        slot.problem = offset_text(offset) + " is cut short: " + std::to_string(left) +
                       " bytes are left, fewer than a record of " + std::to_string(previous) +
                       ", and they begin with no record header; the records before it are kept";
        return 0;
    }
    if (length < 0) {
        slot.problem = offset_text(offset) + " is not a MiniSEED record; the rest of the file (" +
                       std::to_string(left) + " bytes) is not read";
        return 0;
    }
    if (length == 0 || static_cast<std::size_t>(length) > left) {
        slot.problem = offset_text(offset) + " is cut short: " + std::to_string(left) + " bytes are left" +
                       (length > 0 ? " of its " + std::to_string(length) : std::string()) +
                       "; the records before it are kept";
        return 0;
    }
    slot.length = length;
    if (scratch.size() < static_cast<std::size_t>(length))  // a record longer than the probe
        scratch.assign(bytes.data() + offset, bytes.data() + offset + length);
    // The header first: libmseed's fixed-width decoders trust the sample
    // count and would read past the record when it claims more samples
    // than the record holds.
    MSRecord* msr = header.release();
    const int status = msr_parse(scratch.data(), length, &msr, length, 0, 0);
    header.reset(msr);
    if (status != MS_NOERROR || !msr) {
        slot.problem = offset_text(offset) + " cannot be decoded (" +
                       std::string(status < 0 ? ms_errorstr(status) : "incomplete record") + "); it is skipped";
        return static_cast<std::size_t>(length);
    }
    if (const std::string why = data_fault(*msr, length); !why.empty()) {
        slot.problem = offset_text(offset) + " " + why + "; it is skipped";
        return static_cast<std::size_t>(length);
    }
    if (msr->samplecnt == 0) return static_cast<std::size_t>(length);  // no samples: nothing to keep
    Record& r = slot.record;
    r.network = msr->network;
    r.station = msr->station;
    r.location = msr->location;
    r.channel = msr->channel;
    r.start = static_cast<double>(msr->starttime) / HPTMODULUS;
    r.sps = msr_samprate(msr);
    r.samples = static_cast<std::size_t>(msr->samplecnt);
    if (msr->encoding == DE_ASCII) {
        slot.problem = offset_text(offset) + " (" + r.network + "." + r.station + "." + r.location + "." +
                       r.channel + ") holds text, not samples; it is skipped";
        return static_cast<std::size_t>(length);
    }
    if (!std::isfinite(r.sps) || r.sps <= 0 || r.sps > 1e6 || !is_valid_time(r.start)) {
        slot.problem = offset_text(offset) + " (" + r.network + "." + r.station + "." + r.location + "." +
                       r.channel + ") has no usable rate or start time; it is skipped";
        return static_cast<std::size_t>(length);
    }
    slot.used = true;
    return static_cast<std::size_t>(length);
}

// Decodes the samples of a record the scan accepted into its place in its
// run; on a failure the slot is no longer used and says why. `msr_holder`
// and `scratch` are reused from record to record.
void decode_record(std::string_view bytes, Slot& slot, MsrPtr& msr_holder, std::vector<char>& scratch) {
    scratch.assign(bytes.data() + slot.offset, bytes.data() + slot.offset + slot.length);
    MSRecord* msr = msr_holder.release();
    const int status = msr_parse(scratch.data(), slot.length, &msr, slot.length, 1, 0);
    msr_holder.reset(msr);
    const Record& r = slot.record;
    const std::string name = " (" + r.network + "." + r.station + "." + r.location + "." + r.channel + ")";
    std::string why;
    if (status != MS_NOERROR || !msr)
        why = "cannot be decoded (" + std::string(status < 0 ? ms_errorstr(status) : "incomplete record") + ")";
    else if (static_cast<std::size_t>(msr->numsamples) != r.samples)
        why = "decodes to " + std::to_string(msr->numsamples) + " samples where its header says " +
              std::to_string(r.samples);
    else if (record_samples(*msr, slot.destination, why))
        return;
    slot.problem = offset_text(slot.offset) + name + " " + why + "; it is skipped";
    slot.used = false;
}

// Whether `r` continues the run that begins with record `head` and holds
// `samples` samples so far.
bool continues(const Record& head, std::size_t samples, const Record& r) {
    if (head.network != r.network || head.station != r.station || head.location != r.location ||
        head.channel != r.channel)
        return false;
    if (std::fabs(head.sps - r.sps) > 1e-9 * r.sps) return false;
    const EpochTime due = head.start + static_cast<double>(samples) / head.sps;
    return std::fabs(r.start - due) <= 0.5 / r.sps;
}

void append_record(char* record, int length, void* handler_data) {
    static_cast<std::string*>(handler_data)->append(record, static_cast<std::size_t>(length));
}

bool whole_counts(const std::vector<float>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](float v) {
        return v == std::trunc(v) && v >= -2147483648.0F && v < 2147483648.0F;
    });
}

// The runs of the used records: their slots in channel and time order,
// split where a record does not continue the one before.
std::vector<std::vector<Slot*>> find_runs(std::vector<Slot>& slots) {
    std::vector<Slot*> order;
    for (Slot& slot : slots)
        if (slot.used) order.push_back(&slot);
    std::stable_sort(order.begin(), order.end(), [](const Slot* a, const Slot* b) {
        const Record& x = a->record;
        const Record& y = b->record;
        return std::tie(x.network, x.station, x.location, x.channel, x.start) <
               std::tie(y.network, y.station, y.location, y.channel, y.start);
    });
    std::vector<std::vector<Slot*>> runs;
    std::size_t run_samples = 0;
    for (Slot* slot : order) {
        if (!runs.empty() && continues(runs.back().front()->record, run_samples, slot->record)) {
            runs.back().push_back(slot);
            run_samples += slot->record.samples;
            continue;
        }
        runs.push_back({slot});
        run_samples = slot->record.samples;
    }
    return runs;
}

}  // namespace

bool looks_like_mseed(std::string_view bytes) {
    silence_libmseed();
    if (bytes.size() < 48) return false;
    // The fixed header decides; a record whose length the first kilobytes
    // do not tell still counts (ms_detect answers 0 for it, not -1).
    std::string head(bytes.substr(0, std::min<std::size_t>(bytes.size(), 8192)));
    return ms_detect(head.data(), static_cast<int>(head.size())) != -1;
}

Status read_mseed(std::string_view bytes, MseedContent& out) {
    silence_libmseed();
    out = {};
    if (!looks_like_mseed(bytes)) return Status::failure("The file is not MiniSEED: it does not begin with a record");
    // The headers are read first, in file order: they give every record's
    // channel, time and sample count, so the runs are laid out at their
    // final sizes before any data is decoded. The records' data are then
    // decoded on all cores straight into their places in the runs.
    std::vector<Slot> slots;
    {
        MsrPtr header;
        std::vector<char> scratch;
        for (std::size_t offset = 0, used = 0; offset < bytes.size(); offset += used) {
            slots.emplace_back();
            used = scan_record(bytes, offset, used, header, scratch, slots.back());
            if (used == 0) break;
        }
    }
    // A record whose data then fail to decode leaves its run: the runs are
    // laid out again without it (a damaged file's rare case).
    std::vector<std::vector<Slot*>> runs;
    for (bool all_decoded = false; !all_decoded;) {
        runs = find_runs(slots);
        out.runs.clear();
        out.runs.resize(runs.size());
        for (std::size_t k = 0; k < runs.size(); ++k) {
            std::size_t count = 0;
            for (const Slot* slot : runs[k]) count += slot->record.samples;
            out.runs[k].samples.resize(count);
            float* at = out.runs[k].samples.data();
            for (Slot* slot : runs[k]) {
                slot->destination = at;
                at += slot->record.samples;
            }
        }
        std::vector<Slot*> work;
        for (const auto& run : runs) work.insert(work.end(), run.begin(), run.end());
        constexpr std::size_t kRecordsPerTask = 64;
        parallel_for((work.size() + kRecordsPerTask - 1) / kRecordsPerTask, [&](std::size_t task) {
            MsrPtr msr;
            std::vector<char> scratch;
            const std::size_t end = std::min(work.size(), (task + 1) * kRecordsPerTask);
            for (std::size_t i = task * kRecordsPerTask; i < end; ++i) decode_record(bytes, *work[i], msr, scratch);
        });
        all_decoded = std::all_of(work.begin(), work.end(), [](const Slot* slot) { return slot->used; });
    }
    for (Slot& slot : slots) {
        if (!slot.problem.empty()) out.problems.push_back(std::move(slot.problem));
        if (slot.used) ++out.records;
    }
    if (runs.empty())
        return Status::failure(out.problems.empty() ? "The MiniSEED file holds no samples"
                                                    : "The MiniSEED file holds no usable record: " + out.problems.front());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        Record& first = runs[k].front()->record;
        WaveformSegment& run = out.runs[k];
        run.network = std::move(first.network);
        run.station = std::move(first.station);
        run.location = std::move(first.location);
        run.channel = std::move(first.channel);
        run.start = first.start;
        run.sps = first.sps;
    }
    return {};
}

Status write_mseed(const WaveformSegment& run, std::string& out) {
    silence_libmseed();
    struct Field {
        const std::string& code;
        std::size_t size;
        const char* name;
    };
    for (const Field& f : {Field{run.network, 2, "network"}, Field{run.station, 5, "station"},
                           Field{run.location, 2, "location"}, Field{run.channel, 3, "channel"}})
        if (f.code.size() > f.size)
            return Status::failure("The " + std::string(f.name) + " code '" + f.code + "' is longer than the " +
                                   std::to_string(f.size) + " characters of a MiniSEED record");
    if (run.samples.empty() || !(run.sps > 0) || !std::isfinite(run.sps) || !is_valid_time(run.start))
        return Status::failure("The trace of " + run.station + " " + run.channel + " has no samples, rate or start");
    MsrPtr msr(msr_init(nullptr));
    if (!msr) return Status::failure("Not enough memory to write MiniSEED");
    std::snprintf(msr->network, sizeof msr->network, "%s", run.network.c_str());
    std::snprintf(msr->station, sizeof msr->station, "%s", run.station.c_str());
    std::snprintf(msr->location, sizeof msr->location, "%s", run.location.c_str());
    std::snprintf(msr->channel, sizeof msr->channel, "%s", run.channel.c_str());
    msr->dataquality = 'D';
    msr->starttime = static_cast<hptime_t>(std::llround(run.start * HPTMODULUS));
    msr->samprate = run.sps;
    msr->reclen = 4096;
    msr->byteorder = 1;
    std::vector<std::int32_t> counts;
    std::vector<float> values;
    if (whole_counts(run.samples)) {
        counts.assign(run.samples.begin(), run.samples.end());
        msr->encoding = DE_STEIM2;
        msr->sampletype = 'i';
        msr->datasamples = counts.data();
    } else {
        values = run.samples;
        msr->encoding = DE_FLOAT32;
        msr->sampletype = 'f';
        msr->datasamples = values.data();
    }
    msr->numsamples = static_cast<std::int64_t>(run.samples.size());
    int64_t packed = 0;
    const int records = msr_pack(msr.get(), append_record, &out, &packed, 1, 0);
    msr->datasamples = nullptr;  // the vectors own the samples
    if (records < 0 || packed != static_cast<int64_t>(run.samples.size()))
        return Status::failure("The samples of " + run.station + " " + run.channel + " could not be packed");
    return {};
}

}  // namespace kro
