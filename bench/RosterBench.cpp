// Opening, saving and searching rosters of 1,000 to 100,000 characters of
// each data shape (see RosterData.h), each beside its floor measured in the
// same run:
//   LoadFloor: read the file into a new buffer and unscramble every byte in
//   one tight loop. Load itself reads into a new Roster every time, as
//   opening a file does, and reports the memory the roster then holds
//   (mem_x_file, against the file's size). LoadAgainstFloor: the two in
//   turns, with the median of the ratios of the pairs (x_floor), which a
//   machine whose speed drifts from second to second cannot skew; this is
//   the figure to compare Load with its floor by. Memory freed stays with
//   the allocator for the next run (as in a program that has opened a file
//   before), so that neither pays for pages new to the process, which a
//   virtual machine charges for unevenly; load_faults and floor_faults show
//   it (pages first touched per run).
//   Save: as every change after the first of a run writes the file (the
//   first also keeps a backup). SaveFloor: the finished bytes written the
//   way Save writes them: a new file beside the old one, fsync, rename over
//   the old one, fsync of the folder. SaveFloorNoSync: the same without
//   either fsync.
//   Parse: Load without its read: the file's bytes, copied into the same
//   warm buffer before each run (untimed), read into a new store. Its
//   per_record is the reader's own cost per character.
//   Search: one keystroke of search as you type in the roster alone (the
//   form's figures, repaint included, are in view_bench).
// Needs no display.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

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

// One keystroke: a two-letter prefix, and text that matches every character
// (only a space), the most a keystroke can list.
void BM_SearchByName(benchmark::State& state) {
    Fixture& f = Get(state);
    const std::string text = state.range(2) ? " " : "ma";
    Roster& r = f.roster;
    for (auto _ : state) {
        r.SearchByName(text);
        benchmark::DoNotOptimize(r.DisplayList().size());
    }
    state.counters["shown"] = static_cast<double>(r.DisplayList().size());
}

void Shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "n"});
    for (Shape shape : benchdata::kShapes) {
        for (int n : {1000, 10000, 100000}) b->Args({static_cast<int>(shape), n});
    }
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Load)->Apply(Shapes);
BENCHMARK(BM_LoadFloor)->Apply(Shapes);
BENCHMARK(BM_LoadAgainstFloor)->Apply(Shapes)->UseManualTime();
BENCHMARK(BM_Parse)->Apply(Shapes);
BENCHMARK(BM_Save)->Apply(Shapes);
BENCHMARK(BM_SaveFloor)->Apply(Shapes);
BENCHMARK(BM_SaveFloorNoSync)->Apply(Shapes);
BENCHMARK(BM_SearchByName)
    ->ArgNames({"shape", "n", "everyone"})
    ->ArgsProduct({{0, 1}, {1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
