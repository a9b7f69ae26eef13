// Benchmarks of the profile store: how long a write-through write holds up the frame thread (with the checkpoint
// thread working alongside), what SQLite's two durable sync modes cost per commit, and how fast reads are.
//
// The files go to $LR_BENCH_DIR if set, else the system's temporary folder; run it on the disk you care about.
// Latency counters are in microseconds.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/ProfileStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A folder of its own, removed afterwards.
class BenchFolder {
public:
    BenchFolder() {
        const char* root = std::getenv("LR_BENCH_DIR");
        std::string pattern = ((root ? fs::path(root) : fs::temp_directory_path()) / "lr-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~BenchFolder() {
        std::error_code error;
        fs::remove_all(path, error);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    fs::path path;
};

// Per-write latencies, reported as counters once the run is over.
class Latencies {
public:
    explicit Latencies(size_t expected) { samples.reserve(expected); }

    void Add(Clock::duration elapsed) { samples.push_back(std::chrono::duration<double, std::micro>(elapsed).count()); }

    void Report(benchmark::State& state) {
        if (samples.empty()) {
            return;
        }
        std::vector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        auto at = [&sorted](double fraction) {
            return sorted[std::min(sorted.size() - 1,
                                   static_cast<size_t>(fraction * static_cast<double>(sorted.size())))];
        };
        state.counters["p50_us"] = at(0.50);
        state.counters["p99_us"] = at(0.99);
        state.counters["p999_us"] = at(0.999);
        state.counters["max_us"] = sorted.back();
        state.counters["over_2ms"] = static_cast<double>(
            std::count_if(sorted.begin(), sorted.end(), [](double micros) { return micros > 2000.0; }));
    }

private:
    std::vector<double> samples;
};

// The game's write pattern at its worst: one SetInt after another, as fast as the disk allows, with the
// checkpoint thread running (it wakes every 100 writes, so a run sees hundreds of checkpoints).
void BM_SetIntWriteThrough(benchmark::State& state) {
    BenchFolder folder;
    auto store = lr::ProfileStore::Open(folder.path);
    if (!store) {
        state.SkipWithError("cannot open the profile");
        return;
    }
    const auto pause = std::chrono::microseconds(state.range(0));
    Latencies latencies(static_cast<size_t>(state.max_iterations));
    int32_t coins = 0;
    for (auto _ : state) {
        // The pause stands for the frame work between two writes; it is not timed.
        for (const auto until = Clock::now() + pause; Clock::now() < until;) {
        }
        const auto start = Clock::now();
        store->SetInt("Coins", ++coins);
        const auto elapsed = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        latencies.Add(elapsed);
    }
    latencies.Report(state);
    std::error_code error;
    const auto walSize = fs::file_size(folder.path / "profile.db-wal", error);
    state.counters["wal_KiB"] = error ? 0.0 : static_cast<double>(walSize) / 1024.0;
}
BENCHMARK(BM_SetIntWriteThrough)
    ->Arg(0)
    ->ArgName("pause_us")
    ->UseManualTime()
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);
// With other work between writes. At 1 ms apart a checkpoint (a few milliseconds of syncing) rarely finishes
// between two writes, so the log keeps growing as in the run above; at 5 ms apart — still more often than the game
// writes — checkpoints complete, the log is rewound, and writes reuse its space.
BENCHMARK(BM_SetIntWriteThrough)
    ->Arg(1000)
    ->ArgName("pause_us")
    ->UseManualTime()
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetIntWriteThrough)
    ->Arg(5000)
    ->ArgName("pause_us")
    ->UseManualTime()
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

// What one committed write costs SQLite itself in each durable sync mode — the numbers the store's choice of
// synchronous mode rests on. Same table, same statement, write-ahead log, no checkpoints during the run.
void BM_SqliteCommit(benchmark::State& state) {
    static constexpr std::array<const char*, 2> kModes = {"PRAGMA synchronous = NORMAL", "PRAGMA synchronous = FULL"};
    state.SetLabel(state.range(0) == 0 ? "synchronous=NORMAL" : "synchronous=FULL");
    BenchFolder folder;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    const bool ready =
        sqlite3_open((folder.path / "commit.db").c_str(), &db) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, kModes[static_cast<size_t>(state.range(0))], nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "CREATE TABLE profile (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID", nullptr,
                     nullptr, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "INSERT INTO profile (key, value) VALUES ('Coins', ?1) "
                           "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                           -1, &upsert, nullptr) == SQLITE_OK;
    if (!ready) {
        state.SkipWithError(sqlite3_errmsg(db));
    } else {
        sqlite3_wal_autocheckpoint(db, 0);
        Latencies latencies(static_cast<size_t>(state.max_iterations));
        int coins = 0;
        for (auto _ : state) {
            const auto start = Clock::now();
            sqlite3_bind_int(upsert, 1, ++coins);
            sqlite3_step(upsert);
            sqlite3_reset(upsert);
            const auto elapsed = Clock::now() - start;
            state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
            latencies.Add(elapsed);
        }
        latencies.Report(state);
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteCommit)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("full")
    ->UseManualTime()
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);

// Reads come from memory; these keep them honest. The profile holds every key the game uses.
constexpr const char* kGameKeys[] = {
    "TotalKeys",           "Coins",
    "HighScore",           "TotalHoverBoard",
    "playerunlocked0",     "playerunlocked1",
    "playerunlocked2",     "selectedPlayer",
    "musicsetting",        "soundsetting",
    "privacypanel",        "userName",
    "TutorialPlayed",      "magnetUpgradeTimes",
    "HoverUpgradeTimes",   "HeadStartUpgradeTimes",
    "JetPackUpgradeTimes", "SuperBootsUpgradeTimes",
    "Coins2XUpgradeTimes", "shoesTime",
    "magnetTime",          "jetsTime",
    "hoverboardTime",      "headStartTime",
    "coins2XTime",
};

struct FilledProfile {
    FilledProfile() : store(lr::ProfileStore::Open(folder.path)) {
        if (!store) {
            return;
        }
        for (const char* key : kGameKeys) {
            store->SetInt(key, 1);
        }
        store->SetFloat("HighScore", 1234.5f);
        store->SetString("userName", "GUEST USER");
    }

    BenchFolder folder;
    std::unique_ptr<lr::ProfileStore> store;
};

void BM_GetInt(benchmark::State& state) {
    FilledProfile profile;
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile.store->GetInt(kGameKeys[next]));
        next = next + 1 == std::size(kGameKeys) ? 0 : next + 1;
    }
}
BENCHMARK(BM_GetInt);

void BM_GetFloat(benchmark::State& state) {
    FilledProfile profile;
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile.store->GetFloat("HighScore"));
    }
}
BENCHMARK(BM_GetFloat);

void BM_GetString(benchmark::State& state) {
    FilledProfile profile;
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile.store->GetString("userName"));
    }
}
BENCHMARK(BM_GetString);

void BM_HasKeyAbsent(benchmark::State& state) {
    FilledProfile profile;
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile.store->HasKey("TutorialPlayedX"));
    }
}
BENCHMARK(BM_HasKeyAbsent);

}  // namespace

BENCHMARK_MAIN();
