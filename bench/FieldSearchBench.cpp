// "Any Field" search against its floor, at 100,000 and 1,000,000 characters
// of both shapes (read from a file, as the program holds them).
//
//   FieldSearch: the whole search as the form runs it: the copy of the
//   records its thread reads, one scan of every record's fourteen fields for
//   the text, then the list of what it found in the display form (marked,
//   as the form lists it). Its floor, taken in turns with it: one pass of memmem
//   over the same fields' text, joined and lower-cased once beforehand (that
//   folding is not timed), counting every occurrence. x_floor is the median
//   of the pairs' ratios; the goal is at most 2.
//
// Texts: a common word, a rare word, a race, and two words with a space.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CodePage.h"
#include "FieldSearch.h"
#include "FileIo.h"
#include "Roster.h"
#include "RosterData.h"
#include "RosterFile.h"

namespace {

using benchdata::Shape;

constexpr const char* kTexts[] = {"the", "zoubrie", "Vampire", "the moon"};

struct Fixture {
    Roster roster;
    std::string folded;  // every searched field, lower-cased, a line feed after each
};

Fixture& Get(Shape shape, int count) {
    static std::map<std::pair<int, int>, Fixture> fixtures;
    const auto key = std::make_pair(static_cast<int>(shape), count);
    auto it = fixtures.find(key);
    if (it != fixtures.end()) return it->second;
    Fixture& f = fixtures[key];
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tvkr-fieldsearch-" + std::string(benchdata::ShapeName(shape)) + "-" +
                               std::to_string(count) + ".tvkr"))
                                 .string();
    const std::string bytes = rosterfile::Serialize(benchdata::MakeCharacters(count, shape), false, false, "");
    if (bytes.empty() || !fileio::ReplaceFile(path, bytes, false)) std::abort();
    f.roster.SetFilePath(path);
    if (f.roster.Load() != LoadResult::Ok) std::abort();
    std::filesystem::remove(path);
    for (RecordRef r : f.roster.Records()) {
        for (RecordField field : fieldsearch::kSearchedFields) {
            f.folded += cp1252::Lower(r.Field(field));
            f.folded += '\n';
        }
    }
    return f;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

size_t MemmemPass(const std::string& haystack, const std::string& needle) {
    size_t hits = 0;
    const char* p = haystack.data();
    const char* end = p + haystack.size();
    while (const void* at = ::memmem(p, static_cast<size_t>(end - p), needle.data(), needle.size())) {
        ++hits;
        p = static_cast<const char*>(at) + needle.size();
    }
    return hits;
}

void BM_FieldSearch(benchmark::State& state) {
    const Shape shape = static_cast<Shape>(state.range(0));
    Fixture& f = Get(shape, static_cast<int>(state.range(1)));
    const std::string text = kTexts[state.range(2)];
    const std::string needle = cp1252::Lower(text);
    std::vector<double> searches, floors, ratios;
    size_t found = 0, hits = 0;
    for (auto _ : state) {
        const auto search = [&] {
            const auto start = std::chrono::steady_clock::now();
            // As on a large roster, where each search takes its own copy
            // (which shares the roster's text and index).
            const RecordStore records = f.roster.CopyRecords();
            const fieldsearch::Pattern pattern(text);
            std::vector<uint32_t> matched;
            fieldsearch::Scan(pattern, records, 0, records.size(), matched);
            std::vector<uint64_t> marked((records.size() + 63) / 64);
            for (uint32_t r : matched) marked[r / 64] |= uint64_t{1} << (r % 64);
            f.roster.ListMarked(marked, matched.size());
            found = matched.size();
            return Seconds(start);
        };
        const auto floor = [&] {
            const auto start = std::chrono::steady_clock::now();
            hits = MemmemPass(f.folded, needle);
            benchmark::DoNotOptimize(hits);
            return Seconds(start);
        };
        double s = 0, fl = 0;
        if (searches.size() % 2) {
            fl = floor();
            s = search();
        } else {
            s = search();
            fl = floor();
        }
        state.SetIterationTime(s);
        searches.push_back(s);
        floors.push_back(fl);
        ratios.push_back(s / fl);
    }
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["search_ms"] = median(searches) * 1e3;
    state.counters["floor_ms"] = median(floors) * 1e3;
    state.counters["x_floor"] = median(ratios);
    state.counters["worst_x_floor"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["found"] = static_cast<double>(found);
    state.counters["floor_hits"] = static_cast<double>(hits);
    state.counters["text_MB"] = static_cast<double>(f.folded.size()) / (1 << 20);
    state.SetLabel(std::string(benchdata::ShapeName(shape)) + " \"" + text + "\"");
}

BENCHMARK(BM_FieldSearch)
    ->ArgNames({"shape", "n", "text"})
    ->ArgsProduct({{0, 1}, {100000, 1000000}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
