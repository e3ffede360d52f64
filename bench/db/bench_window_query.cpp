// The window queries of one redraw of 24 panes on a catalogue of a million
// files: 24 channels of five years of hourly files (1,051,200 FILELIST
// rows, as `kro-cli db fill-archive --channels 24 --years 5` writes them).
// Each iteration asks for one hour of every channel, bounded on the start
// (select_segments) and with the plain window condition the reader used
// before (the covering half walks every earlier file of the channel in the
// index).
//
// SQLite: a temporary database file, made and filled by the benchmark
// through the SQLite ODBC driver of the project (odbc/odbcinst.ini), and
// removed at the end. PostgreSQL: set KRO_BENCH_POSTGRES to a data source
// name (or a full ODBC connection string) of a database where the main
// tables may be created; the archive rows are added once and kept for the
// next run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "db/archive_fill.hpp"
#include "db/filelist.hpp"
#include "db/index_upgrade.hpp"
#include "db/schema.hpp"
#include "db/sql_values.hpp"

namespace {

constexpr int kChannels = 24;
constexpr double kHour = 3600.0;
const kro::ArchiveFill kArchive{kChannels, 5.0, 1577836800.0};
// An hour in the middle of the archive, not on a file boundary.
const double kT1 = kArchive.start + 2.5 * 365 * 86400.0 + 1234.5;
const double kT2 = kT1 + kHour;

void fill_if_missing(kro::Connection& c) {
    if (!kro::create_schema(c, kro::SchemaKind::Main)) throw std::runtime_error("the main tables cannot be created");
    kro::add_missing_indexes(c, kro::main_index_steps());
    kro::Statement s(c);
    s.execute("select count(*) from FILELIST where upper(STA)=upper(?)", {kro::archive_station(0)});
    const long rows = s.fetch() ? s.integer(1).value_or(0) : 0;
    if (rows == 3 * kro::archive_hours(kArchive)) return;
    if (rows != 0) throw std::runtime_error("FILELIST holds part of an archive; remove the ARC rows first");
    std::int64_t added = 0;
    if (const kro::Status filled = kro::fill_archive(c, kArchive, added); !filled)
        throw std::runtime_error(filled.message());
    c.execute("analyze");
}

class SqliteArchive {
public:
    SqliteArchive() {
        setenv("ODBCSYSINI", KRO_ODBC_DRIVERS_DIR, 0);
        file_ = std::filesystem::temp_directory_path() / ("kro_db_bench_" + std::to_string(::getpid()) + ".sqlite");
        connection.open("DRIVER=SQLite3;Database=" + file_.string() + ";SyncPragma=OFF;Timeout=5000;");
        fill_if_missing(connection);
    }
    ~SqliteArchive() {
        try {
            connection.close();
        } catch (const kro::DbError&) {
        }
        std::filesystem::remove(file_);
    }
    kro::Connection connection;

private:
    std::filesystem::path file_;
};

class PostgresArchive {
public:
    explicit PostgresArchive(const std::string& source) {
        connection.open(source.find('=') == std::string::npos ? "DSN=" + source + ";" : source);
        fill_if_missing(connection);
    }
    kro::Connection connection;
};

kro::Connection* archive(benchmark::State& state, bool postgres) {
    try {
        if (!postgres) {
            static SqliteArchive sqlite;
            return &sqlite.connection;
        }
        const char* source = std::getenv("KRO_BENCH_POSTGRES");
        if (!source || !*source) {
            state.SkipWithError("KRO_BENCH_POSTGRES names no PostgreSQL data source");
            return nullptr;
        }
        static PostgresArchive pg(source);
        return &pg.connection;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

void BM_RedrawWindows_Bounded(benchmark::State& state, bool postgres) {
    kro::Connection* c = archive(state, postgres);
    if (!c) return;
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (int ch = 0; ch < kChannels; ++ch)
            rows += kro::select_segments(*c, kro::archive_station(ch), kro::archive_channel(ch), kT1, kT2).size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The same rows in one statement for the 24 channels, as a redraw of the
// waveform window asks for them (select_segments_of_channels).
void BM_RedrawWindows_OneStatement(benchmark::State& state, bool postgres) {
    kro::Connection* c = archive(state, postgres);
    if (!c) return;
    std::vector<std::pair<std::string, std::string>> channels;
    for (int ch = 0; ch < kChannels; ++ch) channels.emplace_back(kro::archive_station(ch), kro::archive_channel(ch));
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const auto& channel_rows : kro::select_segments_of_channels(*c, channels, kT1, kT2))
            rows += channel_rows.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_RedrawWindows_Unbounded(benchmark::State& state, bool postgres) {
    kro::Connection* c = archive(state, postgres);
    if (!c) return;
    const double a = kro::sql_millis(kT1), b = kro::sql_millis(kT2);
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (int ch = 0; ch < kChannels; ++ch) {
            kro::Statement s(*c);
            s.execute(
                "select TBEGIN, SPS, TQTY, DATATYPE, FOFF, CPATH, CALIB, CALPER from FILELIST where "
                "upper(STA)=upper(?) and upper(CH)=upper(?) and ( TBEGIN<=? and TBEGIN+TQTY>=? or TBEGIN>=? and "
                "TBEGIN<=?) order by TBEGIN",
                {kro::archive_station(ch), kro::archive_channel(ch), a, a, a, b});
            while (s.fetch()) {
                // The columns select_segments reads, in its order.
                for (int column : {1, 2, 3}) benchmark::DoNotOptimize(s.real(column));
                for (int column : {4, 5}) benchmark::DoNotOptimize(s.integer(column));
                benchmark::DoNotOptimize(s.text(6));
                for (int column : {7, 8}) benchmark::DoNotOptimize(s.real(column));
                ++rows;
            }
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
}

}  // namespace

BENCHMARK_CAPTURE(BM_RedrawWindows_Bounded, sqlite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RedrawWindows_OneStatement, sqlite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RedrawWindows_Unbounded, sqlite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RedrawWindows_Bounded, postgres, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RedrawWindows_OneStatement, postgres, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RedrawWindows_Unbounded, postgres, true)->Unit(benchmark::kMillisecond);
