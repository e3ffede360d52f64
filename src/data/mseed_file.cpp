#include "data/mseed_file.hpp"

#include <libmseed.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <tuple>

#include "core/parallel_for.hpp"
#include "data/mseed_record.hpp"

namespace kro {

namespace {

// libmseed writes its diagnostics to standard error; the writer reports
// through its status instead.
void silent(char*) {}

void silence_libmseed() {
    static std::once_flag once;
    std::call_once(once, [] { ms_loginit(silent, nullptr, silent, nullptr); });
}

struct MsrDeleter {
    void operator()(MSRecord* msr) const { msr_free(&msr); }
};
using MsrPtr = std::unique_ptr<MSRecord, MsrDeleter>;

std::string offset_text(std::size_t offset) { return "The record at byte " + std::to_string(offset); }

std::string channel_text(const MseedHeader& h) {
    return std::string(" (") + h.network + "." + h.station + "." + h.location + "." + h.channel + ")";
}

// A record found by the scan: where it lies, its header, and why it is not
// used ("" when it is).
struct Slot {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string problem;
    MseedHeader header;
    bool used = false;
    float* destination = nullptr;  // where its samples go in their run
};

// The length of the record at the start of `left`: found in the first few
// kilobytes (blockette 1000); a record without one is measured to the next
// header, up to the largest record length.
long record_length(std::string_view left) {
    long length = 0;
    for (const std::size_t window : {std::size_t{8192}, std::size_t{1} << 20}) {
        const std::string_view probe = left.substr(0, window);
        length = mseed_record_length(probe);
        if (length != 0 || probe.size() == left.size()) break;
    }
    return length;
}

// Finds the record at `offset` and reads its header; gives the bytes it
// takes, or 0 when reading has to stop there (the problem then says why).
// `previous` is the length of the record before, 0 at the start.
std::size_t scan_record(std::string_view bytes, std::size_t offset, std::size_t previous, Slot& slot) {
    slot.offset = offset;
    const std::size_t left = bytes.size() - offset;
    const long length = record_length(bytes.substr(offset));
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
    slot.length = static_cast<std::size_t>(length);
    const std::string_view record = bytes.substr(offset, slot.length);
    MseedHeader& h = slot.header;
    if (std::string why = read_mseed_header(record, h); !why.empty()) {
        slot.problem = offset_text(offset) + " " + why + "; it is skipped";
        return slot.length;
    }
    if (const std::string why = mseed_data_fault(record, h); !why.empty()) {
        slot.problem = offset_text(offset) + " " + why + "; it is skipped";
        return slot.length;
    }
    if (h.samples == 0) return slot.length;  // no samples: nothing to keep
    if (h.encoding == kMseedText) {
        slot.problem = offset_text(offset) + channel_text(h) + " holds text, not samples; it is skipped";
        return slot.length;
    }
    if (!std::isfinite(h.sps) || h.sps <= 0 || h.sps > 1e6 || !is_valid_time(h.start())) {
        slot.problem = offset_text(offset) + channel_text(h) + " has no usable rate or start time; it is skipped";
        return slot.length;
    }
    slot.used = true;
    return slot.length;
}

// Decodes the samples of a record the scan accepted into its place in its
// run; on a failure the slot is no longer used and says why. A last Steim
// sample that differs from the record's reverse integration constant does
// not make the record unusable.
void decode_record(std::string_view bytes, Slot& slot) {
    const MseedDecoding decoded =
        decode_mseed_samples(bytes.substr(slot.offset, slot.length), slot.header, slot.destination);
    if (decoded.problem.empty()) return;
    slot.problem = offset_text(slot.offset) + channel_text(slot.header) + " " + decoded.problem + "; it is skipped";
    slot.used = false;
}

bool same_channel(const MseedHeader& a, const MseedHeader& b) {
    return std::strcmp(a.network, b.network) == 0 && std::strcmp(a.station, b.station) == 0 &&
           std::strcmp(a.location, b.location) == 0 && std::strcmp(a.channel, b.channel) == 0;
}

// Whether `r` continues the run that begins with record `head` and holds
// `samples` samples so far.
bool continues(const MseedHeader& head, std::size_t samples, const MseedHeader& r) {
    if (!same_channel(head, r)) return false;
    if (std::fabs(head.sps - r.sps) > 1e-9 * r.sps) return false;
    const EpochTime due = head.start() + static_cast<double>(samples) / head.sps;
    return std::fabs(r.start() - due) <= 0.5 / r.sps;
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
    const auto key = [](const MseedHeader& h) {
        return std::make_tuple(std::string_view(h.network), std::string_view(h.station),
                               std::string_view(h.location), std::string_view(h.channel), h.start());
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](const Slot* a, const Slot* b) { return key(a->header) < key(b->header); });
    std::vector<std::vector<Slot*>> runs;
    std::size_t run_samples = 0;
    for (Slot* slot : order) {
        if (!runs.empty() && continues(runs.back().front()->header, run_samples, slot->header)) {
            runs.back().push_back(slot);
            run_samples += slot->header.samples;
            continue;
        }
        runs.push_back({slot});
        run_samples = slot->header.samples;
    }
    return runs;
}

}  // namespace

bool looks_like_mseed(std::string_view bytes) {
    // The fixed header decides; a record whose length the first kilobytes
    // do not tell still counts.
    return mseed_record_length(bytes.substr(0, 8192)) != -1;
}

Status read_mseed(std::string_view bytes, MseedContent& out) {
    out = {};
    if (!looks_like_mseed(bytes)) return Status::failure("The file is not MiniSEED: it does not begin with a record");
    // The headers are read first, in file order: they give every record's
    // channel, time and sample count, so the runs are laid out at their
    // final sizes before any data is decoded. The records' data are then
    // decoded on all cores straight into their places in the runs.
    std::vector<Slot> slots;
    for (std::size_t offset = 0, used = 0; offset < bytes.size(); offset += used) {
        slots.emplace_back();
        used = scan_record(bytes, offset, used, slots.back());
        if (used == 0) break;
    }
    // A record whose data then fail to decode leaves its run: the runs are
    // laid out again without it (a damaged file's rare case).
    std::vector<std::vector<Slot*>> runs;
    for (bool all_decoded = false; !all_decoded;) {
        runs = find_runs(slots);
        out.runs.clear();
        out.runs.resize(runs.size());
        // Each run's buffer is made by a task of its own: a fresh buffer's
        // first touch of its pages costs more than decoding into it.
        parallel_for(runs.size(), [&](std::size_t k) {
            std::size_t count = 0;
            for (const Slot* slot : runs[k]) count += slot->header.samples;
            out.runs[k].samples.resize(count);
            float* at = out.runs[k].samples.data();
            for (Slot* slot : runs[k]) {
                slot->destination = at;
                at += slot->header.samples;
            }
        });
        std::vector<Slot*> work;
        for (const auto& run : runs) work.insert(work.end(), run.begin(), run.end());
        constexpr std::size_t kRecordsPerTask = 16;  // small enough to even out the threads
        parallel_for((work.size() + kRecordsPerTask - 1) / kRecordsPerTask, [&](std::size_t task) {
            const std::size_t end = std::min(work.size(), (task + 1) * kRecordsPerTask);
            for (std::size_t i = task * kRecordsPerTask; i < end; ++i) decode_record(bytes, *work[i]);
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
        const MseedHeader& first = runs[k].front()->header;
        WaveformSegment& run = out.runs[k];
        run.network = first.network;
        run.station = first.station;
        run.location = first.location;
        run.channel = first.channel;
        run.start = first.start();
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
