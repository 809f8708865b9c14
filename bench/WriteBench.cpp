// Writing a roster of 100,000 and 1,000,000 characters (notes of up to 2 KB),
// each beside its floor measured in the same iteration.
//
//   WriteAgainstFloor: per iteration, in turns,
//     floor  - the file's exact bytes, already made, written to a new file
//              with plain write(), fsync()ed and renamed over the last one:
//              the least any safe save of these bytes costs;
//     first  - Roster::Save as the first write of a run, with a new backup
//              store, so that it also keeps the old file among the backups;
//     later  - Roster::Save again: the same write without the backup.
//   Wall time (UseManualTime: the sum of the three), medians of each and of
//   first / floor and later / floor pair by pair, with the smallest and the
//   largest ratio, and the peak resident memory (VmHWM) a first write adds,
//   against the file's size.
//
//   CommitWhileWriting: the form's model as the window drives it. Per
//   iteration an Edit is committed; the time to the return of the commit is
//   what the window waits for (the write goes on in the background). While
//   that write runs, name searches are made on the same thread, and each is
//   timed: the slowest, beside the slowest of the same searches after a
//   commit whose write has ended, shows whether the write holds the form up
//   (and what the machine's other work adds). The peak resident
//   memory during the write, against the file's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Backups.h"
#include "RecordStore.h"
#include "FileIo.h"
#include "ProcessMemory.h"
#include "Roster.h"
#include "RosterData.h"
#include "RosterFile.h"
#include "form/FormModel.h"
#include "form/FormUi.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchdata::Shape;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct BenchDir {
    std::string path;
    BenchDir() {
        path = (std::filesystem::temp_directory_path() / "tvkr-write-bench-XXXXXX").string();
        if (!::mkdtemp(path.data())) std::abort();
        // The model's claims and backups stay in here.
        ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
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

// The roster file for `count` characters of long notes, made once.
struct Fixture {
    std::string path;
    std::string bytes;
};

Fixture& Get(int count) {
    static std::map<int, Fixture> fixtures;
    auto it = fixtures.find(count);
    if (it != fixtures.end()) return it->second;
    Fixture& f = fixtures[count];
    f.path = Dir() + "/long-" + std::to_string(count) + ".tvkr";
    f.bytes = rosterfile::Serialize(benchdata::MakeCharacters(count, Shape::LongNotes), false, false, "");
    if (f.bytes.empty() || !fileio::ReplaceFile(f.path, f.bytes, false)) std::abort();
    return f;
}

// Plain C: write, fsync, close, rename. No folder sync, no carrying over of
// attributes: less than the program does, which is what a floor is for.
bool FloorWrite(const std::string& bytes, const std::string& path) {
    const std::string temp = path + ".floor-temp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok && ::rename(temp.c_str(), path.c_str()) == 0;
}

void BM_WriteAgainstFloor(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    const std::string floorPath = f.path + ".floor";
    Roster roster;
    roster.SetFilePath(f.path);
    if (roster.Load() != LoadResult::Ok) return state.SkipWithError("load failed");
    std::vector<double> floors, firsts, laters, firstRatios, laterRatios, peaks;
    int round = 0;
    for (auto _ : state) {
        // Each step starts with nothing of another left to write back: a
        // step must not pay for the one before it.
        ::sync();
        const auto floorStart = Clock::now();
        if (!FloorWrite(f.bytes, floorPath)) return state.SkipWithError("floor write failed");
        const double floor = Seconds(floorStart);

        // A new store: the next save is the first of a run for it.
        fileio::BackupStore store(Dir() + "/backups-" + std::to_string(round++));
        roster.m_backups = &store;
        ::sync();
        const size_t before = benchdata::ResidentBytes();
        benchdata::ResetPeakResident();
        const auto firstStart = Clock::now();
        if (roster.Save() != SaveResult::Ok) return state.SkipWithError("first save failed");
        const double first = Seconds(firstStart);
        const size_t peak = benchdata::PeakResidentBytes();
        if (store.LastKept().empty()) return state.SkipWithError("the first save kept no backup");

        ::sync();
        const auto laterStart = Clock::now();
        if (roster.Save() != SaveResult::Ok) return state.SkipWithError("later save failed");
        const double later = Seconds(laterStart);
        roster.m_backups = nullptr;

        floors.push_back(floor);
        firsts.push_back(first);
        laters.push_back(later);
        firstRatios.push_back(first / floor);
        laterRatios.push_back(later / floor);
        peaks.push_back(peak > before ? static_cast<double>(peak - before) / static_cast<double>(f.bytes.size()) : 0);
        state.SetIterationTime(floor + first + later);
        std::error_code ec;
        std::filesystem::remove_all(store.Folder(), ec);
    }
    state.counters["file_MB"] = static_cast<double>(f.bytes.size()) / (1 << 20);
    state.counters["floor_ms"] = Median(floors) * 1e3;
    state.counters["first_ms"] = Median(firsts) * 1e3;
    state.counters["later_ms"] = Median(laters) * 1e3;
    state.counters["first_x_floor"] = Median(firstRatios);
    state.counters["first_x_floor_min"] = *std::min_element(firstRatios.begin(), firstRatios.end());
    state.counters["first_x_floor_max"] = *std::max_element(firstRatios.begin(), firstRatios.end());
    state.counters["later_x_floor"] = Median(laterRatios);
    state.counters["later_x_floor_min"] = *std::min_element(laterRatios.begin(), laterRatios.end());
    state.counters["later_x_floor_max"] = *std::max_element(laterRatios.begin(), laterRatios.end());
    state.counters["first_peak_rss_x_file"] = Median(peaks);
}

// Answers nothing and tells nothing: no question comes up in these steps.
class QuietUi : public FormUi {
public:
    void Tell(FormNote, const FormNoteArgs&) override { failed = true; }
    bool OpenReadOnly(const std::string&) override { return false; }
    Changed ChangedOnDisk(const std::string&) override {
        failed = true;
        return Changed::Cancel;
    }
    ReloadLoss ReloadLoses(const std::string&, size_t, size_t, bool) override { return ReloadLoss::Cancel; }
    Pending UnsavedCharacter(bool) override { return Pending::Cancel; }
    Unwritten ChangesNotSaved(const std::string&) override { return Unwritten::Cancel; }
    bool ConfirmDelete(const std::string&) override { return false; }
    bool ChooseRosterFile(bool, const std::string&, std::string&) override { return false; }
    bool ChoosePassword(std::string&) override { return false; }
    void RosterFileNamed(const std::string&) override {}
    void Written(const std::string&, size_t, bool) override {}
    bool EntryChanged() override { return false; }
    bool ReadEntry(CharacterRecord&) override { return false; }
    bool failed = false;
};

// Name searches (two-letter prefixes) while `running` says to go on (at
// least one), each timed into `times`.
template <typename Running>
void Searches(FormModel& model, Running running, std::vector<double>& times) {
    static const char* const kPrefixes[] = {"ma", "ke", "so", "ta", "ri", "be", "lo", "da"};
    size_t n = 0;
    do {
        const auto start = Clock::now();
        model.SearchByName(kPrefixes[n++ % 8]);
        benchmark::DoNotOptimize(model.GetRoster().DisplayList().size());
        times.push_back(Seconds(start));
    } while (running());
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void BM_CommitWhileWriting(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    const std::string path = f.path + ".form.tvkr";
    if (!fileio::ReplaceFile(path, f.bytes, false)) return state.SkipWithError("copy failed");
    QuietUi ui;
    auto model = std::make_unique<FormModel>();
    model->OnNewDocument();
    model->StartUntitled();
    if (model->Open(path, ui) != FormModel::OpenOutcome::Opened) return state.SkipWithError("open failed");
    model->SelectId(static_cast<int32_t>(model->GetRoster().RecordCount() / 2));
    // The first write of the run (with its backup) out of the way.
    model->CommitEdit(benchdata::MakeCharacter(1, Shape::LongNotes), ui);
    model->WaitForWrites(ui);

    // As the window learns of it: word from the writing thread.
    std::atomic<bool> ended{false};
    model->SetWriteNotice([&ended] { ended = true; });
    std::vector<double> commits, writes, copies, peaks, searchesAlone, searchesWhile;
    RecordStore copy;  // the room a write's copy keeps from write to write
    uint32_t seed = 2;
    for (auto _ : state) {
        // The floor: the same searches after a commit whose write has ended.
        int rounds = 0;
        model->CommitEdit(benchdata::MakeCharacter(seed++, Shape::LongNotes), ui);
        model->WaitForWrites(ui);
        Searches(*model, [&rounds] { return ++rounds < 40; }, searchesAlone);
        // The part of a commit that is the write's copy of the records.
        const auto copyStart = Clock::now();
        copy = model->GetRoster().Store();
        copies.push_back(Seconds(copyStart));
        copy.Clear();
        const CharacterRecord record = benchdata::MakeCharacter(seed++, Shape::LongNotes);
        const size_t before = benchdata::ResidentBytes();
        benchdata::ResetPeakResident();
        ended = false;
        const auto start = Clock::now();
        if (!model->CommitEdit(record, ui)) return state.SkipWithError("commit failed");
        const double commit = Seconds(start);
        if (!model->WriteUnderWay()) return state.SkipWithError("the write did not go to the background");
        Searches(*model, [&ended] { return !ended.load(); }, searchesWhile);
        model->WaitForWrites(ui);
        const double write = Seconds(start);
        const size_t peak = benchdata::PeakResidentBytes();
        if (ui.failed) return state.SkipWithError("the write failed");
        commits.push_back(commit);
        writes.push_back(write);
        peaks.push_back(peak > before ? static_cast<double>(peak - before) / static_cast<double>(f.bytes.size()) : 0);
        state.SetIterationTime(write);
    }
    state.counters["commit_ms"] = Median(commits) * 1e3;
    state.counters["commit_max_ms"] = *std::max_element(commits.begin(), commits.end()) * 1e3;
    state.counters["write_ms"] = Median(writes) * 1e3;
    state.counters["copy_ms"] = Median(copies) * 1e3;
    state.counters["search_alone_ms"] = Median(searchesAlone) * 1e3;
    state.counters["search_alone_p99_ms"] = Percentile(searchesAlone, 0.99) * 1e3;
    state.counters["search_alone_max_ms"] = Percentile(searchesAlone, 1) * 1e3;
    state.counters["search_while_writing_ms"] = Median(searchesWhile) * 1e3;
    state.counters["search_while_writing_p99_ms"] = Percentile(searchesWhile, 0.99) * 1e3;
    state.counters["search_while_writing_max_ms"] = Percentile(searchesWhile, 1) * 1e3;
    state.counters["searches_while_writing"] = static_cast<double>(searchesWhile.size()) / static_cast<double>(commits.size());
    state.counters["peak_rss_during_write_x_file"] = Median(peaks);
    model->SetWriteNotice({});
}

// Steps of a second or more: at least five each.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"n"})->Arg(100000)->Arg(1000000);
    b->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
}

}  // namespace

BENCHMARK(BM_WriteAgainstFloor)->Apply(Sizes);
BENCHMARK(BM_CommitWhileWriting)->Apply(Sizes);

BENCHMARK_MAIN();
