#include "data/mseed_file.hpp"

#include <libmseed.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <tuple>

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

struct Record {
    std::string network, station, location, channel;
    EpochTime start = 0;
    double sps = 0;
    std::vector<float> samples;
    std::size_t offset = 0;
};

std::string offset_text(std::size_t offset) { return "The record at byte " + std::to_string(offset); }

// The samples of a decoded record as floats; false for text records and
// non-finite values.
bool record_samples(const MSRecord& msr, std::vector<float>& out, std::string& why) {
    const auto n = static_cast<std::size_t>(msr.numsamples);
    out.resize(n);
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

// Decodes the record at `offset`; gives the bytes it took, or 0 when
// decoding has to stop there.
// `previous` is the length of the record before, 0 at the start.
std::size_t decode_record(std::string& buffer, std::size_t offset, std::size_t previous, MseedContent& out,
                          std::vector<Record>& records) {
    char* at = buffer.data() + offset;
    const std::size_t left = buffer.size() - offset;
    const int chunk = static_cast<int>(std::min<std::size_t>(left, std::numeric_limits<int>::max()));
    const int length = ms_detect(at, chunk);
    if (length < 0 && left < previous) {
        // Too few bytes for another record of the file's length: the last
        // record lost its beginning or its end.
        out.problems.push_back(offset_text(offset) + " is cut short: " + std::to_string(left) +
                               " bytes are left, fewer than a record of " + std::to_string(previous) +
                               ", and they begin with no record header; the records before it are kept");
        return 0;
    }
    if (length < 0) {
        out.problems.push_back(offset_text(offset) + " is not a MiniSEED record; the rest of the file (" +
                               std::to_string(left) + " bytes) is not read");
        return 0;
    }
    if (length == 0 || static_cast<std::size_t>(length) > left) {
        out.problems.push_back(offset_text(offset) + " is cut short: " + std::to_string(left) + " bytes are left" +
                               (length > 0 ? " of its " + std::to_string(length) : std::string()) +
                               "; the records before it are kept");
        return 0;
    }
    // The header first: libmseed's fixed-width decoders trust the sample
    // count and would read past the record when it claims more samples
    // than the record holds.
    MSRecord* header_only = nullptr;
    int status = msr_parse(at, length, &header_only, length, 0, 0);
    MsrPtr header(header_only);
    if (status == MS_NOERROR && header) {
        if (const std::string why = data_fault(*header, length); !why.empty()) {
            out.problems.push_back(offset_text(offset) + " " + why + "; it is skipped");
            return static_cast<std::size_t>(length);
        }
    }
    MSRecord* raw = nullptr;
    if (status == MS_NOERROR) status = msr_parse(at, length, &raw, length, 1, 0);
    MsrPtr msr(raw);
    if (status != MS_NOERROR || !msr) {
        out.problems.push_back(offset_text(offset) + " cannot be decoded (" +
                               std::string(status < 0 ? ms_errorstr(status) : "incomplete record") + "); it is skipped");
        return static_cast<std::size_t>(length);
    }
    Record r;
    r.network = msr->network;
    r.station = msr->station;
    r.location = msr->location;
    r.channel = msr->channel;
    r.offset = offset;
    r.start = static_cast<double>(msr->starttime) / HPTMODULUS;
    r.sps = msr_samprate(msr.get());
    std::string why;
    if (msr->numsamples == 0) return static_cast<std::size_t>(length);  // no samples: nothing to keep
    if (!record_samples(*msr, r.samples, why)) {
        out.problems.push_back(offset_text(offset) + " (" + r.network + "." + r.station + "." + r.location + "." +
                               r.channel + ") " + why + "; it is skipped");
        return static_cast<std::size_t>(length);
    }
    if (!std::isfinite(r.sps) || r.sps <= 0 || r.sps > 1e6 || !is_valid_time(r.start)) {
        out.problems.push_back(offset_text(offset) + " (" + r.network + "." + r.station + "." + r.location + "." +
                               r.channel + ") has no usable rate or start time; it is skipped");
        return static_cast<std::size_t>(length);
    }
    ++out.records;
    records.push_back(std::move(r));
    return static_cast<std::size_t>(length);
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

}  // namespace

bool looks_like_mseed(std::string_view bytes) {
    silence_libmseed();
    if (bytes.size() < 48) return false;
    std::string head(bytes.substr(0, std::min<std::size_t>(bytes.size(), 1 << 20)));
    return ms_detect(head.data(), static_cast<int>(head.size())) != -1;
}

Status read_mseed(std::string_view bytes, MseedContent& out) {
    silence_libmseed();
    out = {};
    if (!looks_like_mseed(bytes)) return Status::failure("The file is not MiniSEED: it does not begin with a record");
    std::string buffer(bytes);  // libmseed decodes from a writable buffer
    std::vector<Record> records;
    for (std::size_t offset = 0, used = 0; offset < buffer.size(); offset += used) {
        used = decode_record(buffer, offset, used, out, records);
        if (used == 0) break;
    }
    if (records.empty())
        return Status::failure(out.problems.empty() ? "The MiniSEED file holds no samples"
                                                    : "The MiniSEED file holds no usable record: " + out.problems.front());
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::tie(a.network, a.station, a.location, a.channel, a.start) <
               std::tie(b.network, b.station, b.location, b.channel, b.start);
    });
    // Runs are found first and filled after, each at its final size: a
    // day of records appended one by one would move its samples again and
    // again.
    std::vector<std::size_t> run_starts;  // index of the first record of each run
    std::size_t run_samples = 0;          // of the run being found
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        if (!run_starts.empty() && continues(records[run_starts.back()], run_samples, r)) {
            run_samples += r.samples.size();
            continue;
        }
        run_starts.push_back(i);
        run_samples = r.samples.size();
    }
    run_starts.push_back(records.size());
    out.runs.reserve(run_starts.size() - 1);
    for (std::size_t k = 0; k + 1 < run_starts.size(); ++k) {
        Record& first = records[run_starts[k]];
        WaveformSegment run;
        std::size_t count = 0;
        for (std::size_t i = run_starts[k]; i < run_starts[k + 1]; ++i) count += records[i].samples.size();
        run.samples.reserve(count);
        for (std::size_t i = run_starts[k]; i < run_starts[k + 1]; ++i)
            run.samples.insert(run.samples.end(), records[i].samples.begin(), records[i].samples.end());
        run.network = std::move(first.network);
        run.station = std::move(first.station);
        run.location = std::move(first.location);
        run.channel = std::move(first.channel);
        run.start = first.start;
        run.sps = first.sps;
        out.runs.push_back(std::move(run));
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
