// A save killed at any moment leaves a whole roster on disk, the old one or
// the new one, and the next save removes what the killed one left behind.
// A child process saves two large rosters in turn until it is killed; the
// kills come at random (but repeatable) moments.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "FileIo.h"
#include "RosterFile.h"
#include "TestUtil.h"

using testutil::ReadFile;
using testutil::Rec;
using testutil::TempDir;

namespace {

constexpr int kRecords = 20000;
constexpr int kKills = 60;
constexpr int kMaxDelayUs = 40000;

std::vector<CharacterRecord> MakeRecords(const std::string& tag, size_t notesLength) {
    std::vector<CharacterRecord> records;
    records.reserve(kRecords);
    for (int i = 1; i <= kRecords; ++i) {
        const std::string n = std::to_string(i);
        records.push_back(Rec(i, {tag + "First" + n, tag + "Nick", tag + "Last" + n, n}, std::string(notesLength, 'x')));
    }
    return records;
}

// Saves as Roster::Save does: in pieces, through a ReplacementFile.
bool Save(const std::string& path, const std::vector<CharacterRecord>& records) {
    fileio::ReplacementFile file(path);
    return rosterfile::WriteChunks(records, false, false, "", [&file](std::string_view piece) { return file.Write(piece); }) &&
           file.Commit(true);
}

std::vector<std::string> TempFiles(const TempDir& dir) {
    std::vector<std::string> temps;
    for (const std::string& name : dir.Names()) {
        if (name.find(".tvkr-save-") != std::string::npos) temps.push_back(name);
    }
    return temps;
}

TEST(CrashSave, KilledSaveLeavesAWholeRosterAndTheNextSaveCleansUp) {
    TempDir dir;
    const std::string path = dir.File("roster.tvkr");
    // Different sizes too, so that a mix of the two cannot pass for either.
    const std::vector<CharacterRecord> rosters[2] = {MakeRecords("A", 20), MakeRecords("B", 31)};
    const std::string bytes[2] = {rosterfile::Serialize(rosters[0], false, false, ""),
                                  rosterfile::Serialize(rosters[1], false, false, "")};
    ASSERT_NE(bytes[0].size(), bytes[1].size());
    ASSERT_TRUE(Save(path, rosters[0]));
    int onDisk = 0;

    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayUs(0, kMaxDelayUs);
    int killedMidSave = 0;
    int childSaves = 0;
    for (int round = 0; round < kKills; ++round) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::alarm(10);
            for (int n = 1;; ++n) {
                if (!Save(path, rosters[(onDisk + n) % 2])) ::_exit(1);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saving child ended by itself: " << status;

        const std::string found = ReadFile(path);
        ASSERT_TRUE(found == bytes[0] || found == bytes[1])
            << "round " << round << ": " << found.size() << " bytes, neither roster";
        if (found != bytes[onDisk]) ++childSaves;
        if (!TempFiles(dir).empty()) ++killedMidSave;

        onDisk = round % 2;
        ASSERT_TRUE(Save(path, rosters[onDisk])) << "round " << round;
        ASSERT_EQ(dir.Names(), std::vector<std::string>{"roster.tvkr"}) << "round " << round;
        ASSERT_EQ(ReadFile(path), bytes[onDisk]);
    }
    std::printf("%d kills: %d in the middle of a save, %d after a save of the child had landed\n", kKills,
                killedMidSave, childSaves);
    // Else the kills never met a save in progress and the test showed nothing.
    EXPECT_GT(killedMidSave, 0);
}

}  // namespace
