// Opening, saving and searching a roster of 1,000 to 100,000 characters, each
// beside its floor measured in the same run:
//   LoadFloor: read the file and unscramble every byte in one tight loop
//   (LoadFloorWordwise: the same eight bytes at a time, as Load does it);
//   SaveFloor: write the same bytes to a new file and fsync it, as Save does
//   (SaveFloorReplace: the same file beside the old one, renamed over it);
//   SaveFloorNoSync / SaveNoSync: floor and Save without the fsync.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "FileIo.h"
#include "Roster.h"
#include "RosterFile.h"

namespace {

const char* const kSyllables[] = {"an", "bel", "cor", "dra", "el", "fen", "gar", "hal", "is", "jor", "ka", "lin", "mor",
                                  "nes", "o", "pra", "quil", "ros", "smi", "tor", "ul", "val", "wen", "xi", "yor", "zan"};
const char* const kColours[] = {"brown", "blue", "green", "grey", "hazel", "amber", "black", "auburn", "silver"};
const char* const kRaces[] = {"Human", "Elf", "Dwarf", "Half-elf", "Dragon", "Android", "Merfolk"};

std::string Name(std::mt19937& rng) {
    std::string name;
    for (int i = 2 + static_cast<int>(rng() % 2); i > 0; --i) name += kSyllables[rng() % 26];
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

std::string Sentence(std::mt19937& rng) {
    std::string s;
    for (int w = 6 + static_cast<int>(rng() % 14); w > 0; --w) s += Name(rng) + (w > 1 ? " " : ".");
    return s;
}

Roster MakeRoster(int count, const std::string& path) {
    std::mt19937 rng(1234);
    Roster r;
    r.SetFilePath(path);
    for (int i = 1; i <= count; ++i) {
        CharacterRecord c;
        c.SetNumber(i);
        c.SetFirstName(Name(rng));
        c.SetMiddleName(rng() % 3 ? "" : Name(rng));
        c.SetLastName(Name(rng));
        c.SetNickName(rng() % 4 ? "n/a" : Name(rng));
        c.SetAge(std::to_string(12 + rng() % 300));
        c.SetBirthdate(std::to_string(1 + rng() % 28) + " March " + std::to_string(1000 + rng() % 1000));
        c.SetEyeColor(kColours[rng() % 9]);
        c.SetHairColor(kColours[rng() % 9]);
        c.SetOriginalStory("The " + Name(rng) + " Saga " + std::to_string(rng() % 40));
        c.SetPartner(rng() % 2 ? "n/a" : Name(rng) + " " + Name(rng));
        c.SetGender(rng() % 2 ? "female" : "male");
        c.SetPreference(rng() % 3 ? "heterosexual" : "undecided");
        c.SetRace(kRaces[rng() % 7]);
        if (rng() % 3 == 0) {  // a third have notes of one to three lines
            std::string notes = Sentence(rng);
            for (int l = static_cast<int>(rng() % 3); l > 0; --l) notes += "\r\n" + Sentence(rng);
            c.SetNotes(notes);
        }
        r.AppendRecord(c);
    }
    return r;
}

struct Fixture {
    std::string dir;
    std::string path;
    Roster roster;
    std::string bytes;
};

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

// One roster and its file per size, made once for the whole run.
Fixture& Get(int count) {
    static BenchDir dir;
    static std::map<int, Fixture> fixtures;
    const std::string& base = dir.path;
    auto it = fixtures.find(count);
    if (it == fixtures.end()) {
        Fixture f;
        f.dir = base;
        f.path = base + "/roster" + std::to_string(count) + ".tvkr";
        f.roster = MakeRoster(count, f.path);
        if (f.roster.Save() != SaveResult::Ok) std::abort();
        // The program saves what it read: every change writes the file and
        // reads it back, so the records are laid out in memory as Load lays
        // them out.
        f.roster.ClearRecords();
        if (f.roster.Load() != LoadResult::Ok) std::abort();
        f.bytes = rosterfile::Serialize(f.roster.Records(), false, false, "");
        it = fixtures.emplace(count, std::move(f)).first;
    }
    return it->second;
}

void SetBytes(benchmark::State& state, const Fixture& f) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.bytes.size()));
    state.counters["file_kB"] = static_cast<double>(f.bytes.size()) / 1024.0;
}

void BM_Load(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    Roster r;
    r.SetFilePath(f.path);
    for (auto _ : state) {
        if (r.Load() != LoadResult::Ok) state.SkipWithError("load failed");
        state.PauseTiming();
        r.ClearRecords();
        state.ResumeTiming();
    }
    SetBytes(state, f);
}

void BM_LoadFloor(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string data;
        if (!fileio::ReadWholeFile(f.path, data)) state.SkipWithError("read failed");
        for (char& c : data) c = static_cast<char>(rosterfile::Unscramble(static_cast<unsigned char>(c)));
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, f);
}

// The same with the eight-bytes-at-a-time loop that Load itself uses.
void BM_LoadFloorWordwise(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string data;
        if (!fileio::ReadWholeFile(f.path, data)) state.SkipWithError("read failed");
        rosterfile::AddToBytes(data.data(), data.size(), static_cast<unsigned char>(-2));
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, f);
}

void BM_Save(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    // The floors below replace the same file; the roster must not take that
    // for another program's change.
    f.roster.SetFilePath(f.path);
    for (auto _ : state) {
        if (f.roster.Save() != SaveResult::Ok) state.SkipWithError("save failed");
    }
    SetBytes(state, f);
}

// Save's own steps without the fsync.
void BM_SaveNoSync(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        fileio::ReplacementFile file(f.path);
        const bool written = rosterfile::WriteChunks(f.roster.Records(), false, false, "",
                                                     [&file](std::string_view piece) { return file.Write(piece); });
        if (!written || !file.Commit(false)) state.SkipWithError("save failed");
    }
    SetBytes(state, f);
}

// The file-system work of Save alone: the finished bytes to a new file beside
// the old one, fsync, rename over the old one (which frees its blocks).
void BM_SaveFloorReplace(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!fileio::ReplaceFile(f.path, f.bytes, true)) state.SkipWithError("write failed");
    }
    SetBytes(state, f);
}

void WriteNewFile(benchmark::State& state, const Fixture& f, bool sync) {
    const std::string path = f.dir + "/floor.tvkr";
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(path.c_str());
        state.ResumeTiming();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, f.bytes.data(), f.bytes.size()) != static_cast<ssize_t>(f.bytes.size()) ||
            (sync && ::fsync(fd) != 0)) {
            state.SkipWithError("write failed");
        }
        ::close(fd);
    }
    SetBytes(state, f);
}

void BM_SaveFloor(benchmark::State& state) { WriteNewFile(state, Get(static_cast<int>(state.range(0))), true); }
void BM_SaveFloorNoSync(benchmark::State& state) { WriteNewFile(state, Get(static_cast<int>(state.range(0))), false); }

// One keystroke of search as you type: a three-letter prefix, and text that
// matches every character (only a space), the most a keystroke can list.
void BM_SearchByName(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    const std::string text = state.range(1) ? " " : "mor";
    Roster& r = f.roster;
    for (auto _ : state) {
        r.SearchByName(text);
        benchmark::DoNotOptimize(r.DisplayList().data());
    }
    state.counters["shown"] = static_cast<double>(r.DisplayList().size());
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 10000, 100000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Load)->Apply(Sizes);
BENCHMARK(BM_LoadFloor)->Apply(Sizes);
BENCHMARK(BM_LoadFloorWordwise)->Apply(Sizes);
BENCHMARK(BM_Save)->Apply(Sizes);
BENCHMARK(BM_SaveFloor)->Apply(Sizes);
BENCHMARK(BM_SaveFloorReplace)->Apply(Sizes);
BENCHMARK(BM_SaveNoSync)->Apply(Sizes);
BENCHMARK(BM_SaveFloorNoSync)->Apply(Sizes);
BENCHMARK(BM_SearchByName)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"n", "everyone"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
