// Opening, saving and searching rosters of 1,000 to 1,000,000 characters of
// each data shape (see RosterData.h), each beside its floor measured in the
// same run. Times are wall time (the sync of a save counts). Steps of the
// 1,000,000 rosters take a second or more: each runs five times, in three
// repetitions, reported with their mean, median, spread, min and max.
//   LoadFloor: read the file into a new buffer and unscramble every byte in
//   one tight loop. Load itself reads into a new Roster every time, as
//   opening a file does, and reports the memory the roster then holds
//   (mem_x_file, against the file's size, as counted by operator new).
//   LoadAgainstFloor: the two in turns, with the median of the ratios of the
//   pairs (x_floor), which a machine whose speed drifts from second to second
//   cannot skew. Memory freed stays with the allocator for the next run, so
//   neither pays for pages new to the process here; load_faults and
//   floor_faults show it (pages first touched per run).
//   LoadInNewProcess: the figure a user meets. Load and its floor each run
//   in a new process of this program (page faults and all), in turns;
//   x_floor is the median of the pairs' ratios, rss_x_file the resident
//   memory the load added to that process (from /proc/self/status, so
//   everything counts: realloc, the C library) against the file's size, and
//   peak_rss_x_file the most it added while loading.
//   Save: as every change after the first of a run writes the file (the
//   first also keeps a backup). SaveFloor: the finished bytes written the
//   way Save writes them: a new file beside the old one, fsync, rename over
//   the old one, fsync of the folder. SaveFloorNoSync: the same without
//   either fsync.
//   Parse: Load without its read: the file's bytes, copied into the same
//   warm buffer before each run (untimed), read into a new store. Its
//   per_record is the reader's own cost per character.
//   SearchByName: one keystroke of search as you type in the roster alone
//   (the form's figures, repaint included, are in view_bench): a two-letter
//   prefix, one letter typed into an empty box, and erasing the second of
//   two letters; one letter is the broadest search there is.
// Needs no display.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "FileIo.h"
#include "HeapCount.h"
#include "LoadFloor.h"
#include "ProcessMemory.h"
#include "RecordStore.h"
#include "Roster.h"
#include "RosterData.h"
#include "RosterFile.h"

namespace {

using benchdata::Shape;

// The run's files, removed at the end.
struct BenchDir {
    std::string path;
    BenchDir() {
        path = (std::filesystem::temp_directory_path() / "tvkr-bench-XXXXXX").string();
        if (!::mkdtemp(path.data())) std::abort();
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::string& Dir() {
    static BenchDir dir;
    return dir.path;
}

struct Fixture {
    std::string path;       // the roster file
    std::string floorPath;  // the floors' own file beside it
    std::string bytes;      // its exact bytes
    Roster roster;          // read from it, as the program holds it
};

// One file per shape and size, made once for the whole run.
Fixture& Get(const benchmark::State& state) {
    static std::map<std::pair<int, int>, Fixture> fixtures;
    const Shape shape = static_cast<Shape>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    auto it = fixtures.find({static_cast<int>(shape), count});
    if (it == fixtures.end()) {
        Fixture& f = fixtures[{static_cast<int>(shape), count}];
        const std::string stem = Dir() + "/" + benchdata::ShapeName(shape) + "-" + std::to_string(count);
        f.path = stem + ".tvkr";
        f.floorPath = stem + "-floor.tvkr";
        f.bytes = rosterfile::Serialize(benchdata::MakeCharacters(count, shape), false, false, "");
        if (f.bytes.empty() || !fileio::ReplaceFile(f.path, f.bytes, false)) std::abort();
        f.roster.SetFilePath(f.path);
        if (f.roster.Load() != LoadResult::Ok) std::abort();
        return f;
    }
    return it->second;
}

void SetBytes(benchmark::State& state, const Fixture& f) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.bytes.size()));
    state.counters["file_MB"] = static_cast<double>(f.bytes.size()) / (1 << 20);
}

void BM_Load(benchmark::State& state) {
    Fixture& f = Get(state);
    double memory = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto r = std::make_unique<Roster>();
        r->SetFilePath(f.path);
        const size_t before = heapcount::Live();
        state.ResumeTiming();
        if (r->Load() != LoadResult::Ok) state.SkipWithError("load failed");
        state.PauseTiming();
        memory = static_cast<double>(heapcount::Live() - before) / static_cast<double>(f.bytes.size());
        r.reset();
        state.ResumeTiming();
    }
    SetBytes(state, f);
    state.counters["mem_x_file"] = memory;
}

// Memory freed stays with the allocator (see the top of this file).
const bool g_keepFreedMemory = [] {
    ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
    ::mallopt(M_TRIM_THRESHOLD, INT_MAX);
    return true;
}();

long MinorFaults() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_LoadFloor(benchmark::State& state) {
    Fixture& f = Get(state);
    for (auto _ : state) {
        if (!benchdata::ReadAndUnscramble(f.path)) state.SkipWithError("read failed");
    }
    SetBytes(state, f);
}

// Load and its floor taken in turns, the order swapped each time, so that
// both meet the machine alike; x_floor is the median of the pairs' ratios
// (and best_x_floor the ratio of their best times). The time shown is Load's.
void BM_LoadAgainstFloor(benchmark::State& state) {
    Fixture& f = Get(state);
    std::vector<double> loads, floors, ratios;
    long loadFaults = 0, floorFaults = 0;
    const auto timed = [](auto&& step, long& faults) {
        faults -= MinorFaults();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = step();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        faults += MinorFaults();
        return ok ? seconds : -1.0;
    };
    for (auto _ : state) {
        auto r = std::make_unique<Roster>();
        r->SetFilePath(f.path);
        const auto load = [&] { return timed([&] { return r->Load() == LoadResult::Ok; }, loadFaults); };
        const auto floor = [&] { return timed([&] { return benchdata::ReadAndUnscramble(f.path); }, floorFaults); };
        double l = 0, fl = 0;
        if (loads.size() % 2) {
            fl = floor();
            l = load();
        } else {
            l = load();
            fl = floor();
        }
        if (l < 0 || fl < 0) state.SkipWithError("load or read failed");
        state.SetIterationTime(l);
        loads.push_back(l);
        floors.push_back(fl);
        ratios.push_back(l / fl);
        r.reset();
    }
    if (loads.empty()) return;
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double bestLoad = *std::min_element(loads.begin(), loads.end());
    const double bestFloor = *std::min_element(floors.begin(), floors.end());
    state.counters["load_ms"] = median(loads) * 1e3;
    state.counters["floor_ms"] = median(floors) * 1e3;
    state.counters["x_floor"] = median(ratios);
    state.counters["best_x_floor"] = bestLoad / bestFloor;
    state.counters["load_faults"] = static_cast<double>(loadFaults) / static_cast<double>(loads.size());
    state.counters["floor_faults"] = static_cast<double>(floorFaults) / static_cast<double>(loads.size());
    SetBytes(state, f);
}

void BM_Parse(benchmark::State& state) {
    Fixture& f = Get(state);
    std::shared_ptr<char[]> buffer(new char[f.bytes.size()]);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(buffer.get(), f.bytes.data(), f.bytes.size());
        auto store = std::make_unique<RecordStore>();
        state.ResumeTiming();
        rosterfile::ParseInto(buffer, f.bytes.size(), false, *store);
        state.PauseTiming();
        if (store->size() != static_cast<size_t>(state.range(1))) state.SkipWithError("records missing");
        store.reset();
        state.ResumeTiming();
    }
    SetBytes(state, f);
    // Seconds per record, printed as "71n" for 71 ns.
    state.counters["per_record"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(state.range(1)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Save(benchmark::State& state) {
    Fixture& f = Get(state);
    for (auto _ : state) {
        if (f.roster.Save() != SaveResult::Ok) state.SkipWithError("save failed");
    }
    SetBytes(state, f);
}

void BM_SaveFloor(benchmark::State& state) {
    Fixture& f = Get(state);
    for (auto _ : state) {
        if (!fileio::ReplaceFile(f.floorPath, f.bytes, true)) state.SkipWithError("write failed");
    }
    SetBytes(state, f);
}

void BM_SaveFloorNoSync(benchmark::State& state) {
    Fixture& f = Get(state);
    for (auto _ : state) {
        if (!fileio::ReplaceFile(f.floorPath, f.bytes, false)) state.SkipWithError("write failed");
    }
    SetBytes(state, f);
}

// One keystroke. Kinds: 0 a two-letter prefix; 1 one letter, typed into an
// empty box (the search before it, untimed, is of another letter, so that
// nothing of it can be reused); 2 the same letter reached by erasing the
// second of two (untimed: the two letters). The letters change from
// iteration to iteration among common first letters.
void BM_SearchByName(benchmark::State& state) {
    Fixture& f = Get(state);
    const int kind = static_cast<int>(state.range(2));
    static const char* const kLetters[] = {"m", "s", "t", "b", "k", "d"};
    Roster& r = f.roster;
    // The first search after a load lays out the names it compares: not a keystroke's cost.
    r.SearchByName("q");
    size_t round = 0;
    double shown = 0;
    for (auto _ : state) {
        const std::string letter = kLetters[round % std::size(kLetters)];
        const std::string other = kLetters[(round + 1) % std::size(kLetters)];
        ++round;
        if (kind > 0) {
            state.PauseTiming();
            r.SearchByName(kind == 1 ? other : letter + "a");
            state.ResumeTiming();
        }
        r.SearchByName(kind == 0 ? letter + "a" : letter);
        // What the form asks for a keystroke: the count, not the entries.
        shown += static_cast<double>(r.ListedCount());
    }
    state.counters["shown"] = state.iterations() ? shown / static_cast<double>(state.iterations()) : 0;
}

// Runs this program again as a new process that loads `path` (or, with
// `floor`, reads and unscrambles it as the load floor does) and reports
// back; see LoadProbe below.
struct NewProcessRun {
    double seconds = -1;
    double residentGrowth = 0;  // bytes
    double peakGrowth = 0;      // bytes
};

NewProcessRun RunInNewProcess(const std::string& path, bool floor) {
    NewProcessRun run;
    int fds[2];
    if (::pipe(fds) != 0) return run;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("TVKR_LOAD_PROBE=" + path);
    env.push_back("TVKR_LOAD_PROBE_FD=" + std::to_string(fds[1]));
    if (floor) env.emplace_back("TVKR_LOAD_PROBE_FLOOR=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t pid = -1;
    const bool spawned = ::posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()) == 0;
    ::close(fds[1]);
    double values[3];
    pollfd wait{fds[0], POLLIN, 0};
    const bool told = spawned && ::poll(&wait, 1, 120000) == 1 && ::read(fds[0], values, sizeof values) == sizeof values;
    ::close(fds[0]);
    if (spawned) {
        if (!told) ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    if (told) run = {values[0], values[1], values[2]};
    return run;
}

// The new process's side: the load (or its floor) timed, with the resident
// memory it added, sent as three doubles.
int LoadProbe(const char* path) {
    const bool floor = std::getenv("TVKR_LOAD_PROBE_FLOOR") != nullptr;
    const char* fd = std::getenv("TVKR_LOAD_PROBE_FD");
    benchdata::ResetPeakResident();
    const double before = static_cast<double>(benchdata::ResidentBytes());
    const auto start = std::chrono::steady_clock::now();
    Roster roster;
    bool ok = true;
    if (floor) {
        ok = benchdata::ReadAndUnscramble(path);
    } else {
        roster.SetFilePath(path);
        ok = roster.Load() == LoadResult::Ok;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double values[3] = {ok ? seconds : -1, static_cast<double>(benchdata::ResidentBytes()) - before,
                              static_cast<double>(benchdata::PeakResidentBytes()) - before};
    if (!fd || ::write(std::atoi(fd), values, sizeof values) != sizeof values) return 1;
    return 0;
}

void BM_LoadInNewProcess(benchmark::State& state) {
    Fixture& f = Get(state);
    std::vector<double> loads, floors, ratios, resident, peaks;
    for (auto _ : state) {
        NewProcessRun load, floor;
        if (loads.size() % 2) {
            floor = RunInNewProcess(f.path, true);
            load = RunInNewProcess(f.path, false);
        } else {
            load = RunInNewProcess(f.path, false);
            floor = RunInNewProcess(f.path, true);
        }
        if (load.seconds < 0 || floor.seconds < 0) {
            state.SkipWithError("load or read failed");
            break;
        }
        state.SetIterationTime(load.seconds);
        loads.push_back(load.seconds);
        floors.push_back(floor.seconds);
        ratios.push_back(load.seconds / floor.seconds);
        resident.push_back(load.residentGrowth);
        peaks.push_back(load.peakGrowth);
    }
    if (loads.empty()) return;
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double size = static_cast<double>(f.bytes.size());
    state.counters["load_ms"] = median(loads) * 1e3;
    state.counters["floor_ms"] = median(floors) * 1e3;
    state.counters["x_floor"] = median(ratios);
    state.counters["min_x_floor"] = ratios.front();
    state.counters["max_x_floor"] = ratios.back();
    state.counters["rss_x_file"] = median(resident) / size;
    state.counters["peak_rss_x_file"] = median(peaks) / size;
    SetBytes(state, f);
}

constexpr int kMillion = 1000000;

void Shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "n"});
    for (Shape shape : benchdata::kShapes) {
        for (int n : {1000, 10000, 100000}) b->Args({static_cast<int>(shape), n});
    }
    b->Unit(benchmark::kMillisecond);
}

// A step of a second or more: five of them in each of three repetitions,
// with the spread.
void Million(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "n"});
    for (Shape shape : benchdata::kShapes) b->Args({static_cast<int>(shape), kMillion});
    b->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

void Searches(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "n", "kind"})->Unit(benchmark::kMillisecond);
    for (int shape : {0, 1}) {
        for (int n : {1000, 10000, 100000, kMillion}) {
            for (int kind : {0, 1, 2}) b->Args({shape, n, kind});
        }
    }
}

}  // namespace

#define TVKR_ALL_SIZES(name, ...)                        \
    BENCHMARK(name)->Apply(Shapes)->__VA_ARGS__;        \
    BENCHMARK(name)->Apply(Million)->__VA_ARGS__

TVKR_ALL_SIZES(BM_Load, UseRealTime());
TVKR_ALL_SIZES(BM_LoadFloor, UseRealTime());
TVKR_ALL_SIZES(BM_LoadAgainstFloor, UseManualTime());
BENCHMARK(BM_LoadInNewProcess)->ArgNames({"shape", "n"})->ArgsProduct({{0, 1}, {100000, kMillion}})
    ->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
TVKR_ALL_SIZES(BM_Parse, UseRealTime());
TVKR_ALL_SIZES(BM_Save, UseRealTime());
TVKR_ALL_SIZES(BM_SaveFloor, UseRealTime());
TVKR_ALL_SIZES(BM_SaveFloorNoSync, UseRealTime());
BENCHMARK(BM_SearchByName)->Apply(Searches)->UseRealTime();

int main(int argc, char** argv) {
    // This program run again by LoadInNewProcess.
    if (const char* path = std::getenv("TVKR_LOAD_PROBE")) return LoadProbe(path);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
