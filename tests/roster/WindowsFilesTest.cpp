// The file rules on Windows: what the POSIX-only tests check with mode bits,
// inodes and locks, checked here with attributes, file indexes and
// LockFileEx. Run under Wine by the Windows build.
#include <gtest/gtest.h>
#include <windows.h>
#undef ReplaceFile  // FileIo.h has one of its own

#include <filesystem>
#include <string>
#include <vector>

#include "Backups.h"
#include "FileClaim.h"
#include "FileIo.h"
#include "Roster.h"
#include "TestUtil.h"

using namespace fileio;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

// Converts a UTF-8 path to the wide string the Win32 calls below take, by way of
// std::filesystem::u8path, so that names outside the code page reach the system intact.
std::wstring W(const std::string& utf8) { return std::filesystem::u8path(utf8).wstring(); }

// Sets the read-only attribute alone, replacing any others; the nonzero BOOL of success becomes
// true.
bool SetReadOnly(const std::string& path) { return ::SetFileAttributesW(W(path).c_str(), FILE_ATTRIBUTE_READONLY); }

}  // namespace

TEST(WindowsFiles, SaveReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.File("r.tvkr");
    WriteFile(path, "old roster");
    {
        ReplacementFile file(path);
        ASSERT_TRUE(file.Ok());
        EXPECT_EQ(file.Method(), ReplaceMethod::Rename);
        ASSERT_TRUE(file.Write("new "));
        ASSERT_TRUE(file.Write("roster"));
        // Until the commit the old file is all there is under the name.
        EXPECT_EQ(ReadFile(path), "old roster");
        ASSERT_TRUE(file.Commit());
        // The stamp the save records at its commit is the one the file on disk has now.
        EXPECT_EQ(file.Written(), StampOf(path));
    }
    EXPECT_EQ(ReadFile(path), "new roster");
    // Names() is sorted and lists everything, so one entry shows that the temporary file was
    // renamed or removed.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"r.tvkr"});
    // The temporary file was hidden; the roster is not.
    EXPECT_FALSE(::GetFileAttributesW(W(path).c_str()) & FILE_ATTRIBUTE_HIDDEN);

    // Given up before the commit: the old file stays, the temporary file goes.
    {
        // Destroyed without Commit, so only the temporary file may go.
        ReplacementFile file(path);
        ASSERT_TRUE(file.Write("never"));
    }
    EXPECT_EQ(ReadFile(path), "new roster");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"r.tvkr"});

    // A new file, in a folder given with '/' as well as '\\'.
    EXPECT_TRUE(ReplaceFile(dir.Path().u8string() + "/new.tvkr", "made"));
    // The path above joins the folder to the name with '/' while the folder's own parts are split
    // by '\\'.
    EXPECT_EQ(ReadFile(dir.File("new.tvkr")), "made");
}

TEST(WindowsFiles, ReadOnlyFileIsNeverWritten) {
    TempDir dir;
    const std::string path = dir.File("locked.tvkr");
    WriteFile(path, "keep me");
    // The attribute is set back to normal at the end of the test, before TempDir removes the
    // folder.
    ASSERT_TRUE(SetReadOnly(path));
    // The read-only file refuses the construction, and both Write and Commit then report failure
    // rather than act.
    ReplacementFile file(path);
    EXPECT_FALSE(file.Ok());
    EXPECT_FALSE(file.Write("lost"));
    EXPECT_FALSE(file.Commit());
    EXPECT_FALSE(ReplaceFile(path, "lost"));
    EXPECT_EQ(ReadFile(path), "keep me");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"locked.tvkr"});
    ::SetFileAttributesW(W(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsFiles, FoldersAndMissingFoldersAreRefused) {
    TempDir dir;
    EXPECT_FALSE(ReplaceFile(dir.Path().u8string(), "x"));
    // The folder itself cannot be replaced, nor can a file whose parent folder does not exist.
    EXPECT_FALSE(ReplaceFile(dir.File("no such folder/r.tvkr"), "x"));
    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(dir.Path().u8string(), bytes));
    EXPECT_FALSE(ReadWholeFile(dir.File("missing.tvkr"), bytes));
}

TEST(WindowsFiles, HardLinkedFileIsWrittenInPlaceAfterACopyIsKept) {
    TempDir dir;
    const std::string path = dir.File("a.tvkr"), other = dir.File("b.tvkr");
    WriteFile(path, "shared old");
    // CreateHardLinkW takes the new name first: b.tvkr becomes a second name of a.tvkr, so
    // replacing by rename would split the pair, and the method chosen is InPlace.
    ASSERT_TRUE(::CreateHardLinkW(W(other).c_str(), W(path).c_str(), nullptr));

    std::vector<std::string> kept;
    // The callback gets the target before it is overwritten; it reads the contents into kept, and
    // returning false refuses the whole write.
    ReplacementFile refused(path, [&](const std::string& target) {
        kept.push_back(ReadFile(target));
        return false;
    });
    ASSERT_TRUE(refused.Ok());
    EXPECT_EQ(refused.Method(), ReplaceMethod::InPlace);
    ASSERT_TRUE(refused.Write("never"));
    EXPECT_FALSE(refused.Commit());  // no copy, no write
    EXPECT_EQ(ReadFile(path), "shared old");

    ReplacementFile file(path, [&](const std::string& target) {
        kept.push_back(ReadFile(target));
        return true;
    });
    // Longer than the old bytes, so the write in place must grow the file, not just overwrite its
    // start.
    ASSERT_TRUE(file.Write("shared new, longer"));
    ASSERT_TRUE(file.Commit());
    // Both callbacks saw the old bytes; since the second one agreed, the new bytes went into the
    // shared file, which the other name now shows.
    EXPECT_EQ(kept, (std::vector<std::string>{"shared old", "shared old"}));
    EXPECT_EQ(ReadFile(other), "shared new, longer");
    EXPECT_TRUE(SameFile(path, other));
}

TEST(WindowsFiles, StampsTellAnotherVersionOfTheFile) {
    TempDir dir;
    const std::string path = dir.File("s.tvkr");
    // A missing file has a stamp with exists false rather than a failure.
    EXPECT_FALSE(StampOf(path).exists);
    WriteFile(path, "one");
    const FileStamp first = StampOf(path);
    ASSERT_TRUE(first.exists);
    EXPECT_EQ(first.size, 3);
    ASSERT_TRUE(ReplaceFile(path, "two"));
    // Both versions are three bytes, so the stamps must differ by something other than size, since
    // the replacement is another file.
    EXPECT_NE(StampOf(path), first);  // same size, another file
    EXPECT_FALSE(SameFile(path, dir.File("other.tvkr")));
}

TEST(WindowsFiles, Utf8NamesAreTheSystemsUnicodeNames) {
    TempDir dir;
    const std::string name = "Zo\xc3\xab \xe8\xa7\x92\xe8\x89\xb2.tvkr";  // Zoë 角色
    // The separator is '\\' here, and the name holds both two- and three-byte UTF-8 sequences.
    const std::string path = dir.Path().u8string() + "\\" + name;
    ASSERT_TRUE(ReplaceFile(path, "roster"));
    // Looked up through u8path, so the name found on disk is the decoded Unicode one.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / std::filesystem::u8path(name)));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "roster");
}

TEST(WindowsFiles, LeftoverTemporaryFilesGoUnlessAWriterHoldsThem) {
    TempDir dir;
    const std::string path = dir.File("r.tvkr");
    WriteFile(path, "r");
    // Both leftovers follow the temporary naming of a save of r.tvkr: a dot, the name, then
    // ".tvkr-save-" and a suffix.
    const std::string stale = dir.File(".r.tvkr.tvkr-save-abc123");
    const std::string held = dir.File(".r.tvkr.tvkr-save-xyz789");
    WriteFile(stale, "killed writer");
    WriteFile(held, "live writer");
    // Opened for writing with read sharing only, so the file counts as held by a live writer while
    // ReplaceFile runs; the stale one has no handle.
    const HANDLE h = ::CreateFileW(W(held).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(ReplaceFile(path, "saved"));
    ::CloseHandle(h);
    // The held file stays and the stale one is gone; '.' sorts before 'r'.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{".r.tvkr.tvkr-save-xyz789", "r.tvkr"}));
}

TEST(WindowsFiles, ClaimRefusesASecondWindowHoweverTheFileIsNamed) {
    TempDir dir;
    const std::string locks = dir.File("claims");
    const std::string path = dir.File("c.tvkr");
    WriteFile(path, "c");
    const std::string link = dir.File("link.tvkr");
    ASSERT_TRUE(::CreateHardLinkW(W(link).c_str(), W(path).c_str(), nullptr));

    FileClaim first;
    ASSERT_EQ(first.Claim(path, locks), FileClaim::Result::Claimed);
    std::string upper = dir.File("C.TVKR");
    // The exact path, another case, '/' separators and the hard link all name the same file, so
    // each is refused.
    for (const std::string& other : {path, upper, dir.Path().u8string() + "/c.tvkr", link}) {
        FileClaim second;
        EXPECT_EQ(second.Claim(other, locks), FileClaim::Result::HeldElsewhere) << other;
    }
    // A save by replacement makes a new file: the claim follows it.
    ASSERT_TRUE(ReplaceFile(path, "c2"));
    // ReplaceFile made a new file under the name, and Follow moves the claim onto it so that it
    // still holds.
    ASSERT_TRUE(first.Follow(path));
    FileClaim again;
    EXPECT_EQ(again.Claim(path, locks), FileClaim::Result::HeldElsewhere);

    first.Release();
    FileClaim after;
    // After Release the file is free for a new claim.
    EXPECT_EQ(after.Claim(path, locks), FileClaim::Result::Claimed);
    // A file not made yet is claimed by its name.
    FileClaim fresh, freshAgain;
    EXPECT_EQ(fresh.Claim(dir.File("new.tvkr"), locks), FileClaim::Result::Claimed);
    // A name with no file yet is claimed by its name, matched without regard to case.
    EXPECT_EQ(freshAgain.Claim(dir.File("NEW.tvkr"), locks), FileClaim::Result::HeldElsewhere);
}

TEST(WindowsFiles, ClaimWithoutAUsableLockFolderIsUnavailable) {
    TempDir dir;
    const std::string notFolder = dir.File("file");
    WriteFile(notFolder, "x");
    FileClaim claim;
    // A lock folder that is a plain file, or an empty one, makes a claim impossible rather than
    // refused.
    EXPECT_EQ(claim.Claim(dir.File("r.tvkr"), notFolder), FileClaim::Result::Unavailable);
    EXPECT_EQ(claim.Claim(dir.File("r.tvkr"), ""), FileClaim::Result::Unavailable);
}

TEST(WindowsFiles, FoldersOfTheUserAreTheProfilesLocalAppData) {
    TempDir dir;
    // LOCALAPPDATA is pointed at the temporary folder so that both defaults land under it as
    // TVKR\\backups and TVKR\\claims.
    ASSERT_TRUE(::SetEnvironmentVariableW(L"LOCALAPPDATA", W(dir.Path().u8string()).c_str()));
    EXPECT_EQ(BackupStore::DefaultFolder(), dir.File("TVKR\\backups"));
    EXPECT_EQ(FileClaim::DefaultLockFolder(), dir.File("TVKR\\claims"));
}

TEST(WindowsFiles, BackupsKeepTheFileAsItWasBeforeTheFirstWrite) {
    TempDir dir;
    const std::string store = dir.File("TVKR\\backups");
    const std::string path = dir.File("b.tvkr");
    WriteFile(path, "before");
    // The 3 is how many generations stay, as the count of copies checks below.
    BackupStore backups(store, 3);
    ASSERT_TRUE(backups.KeepOnce(path));
    ASSERT_FALSE(backups.LastKept().empty());
    EXPECT_EQ(ReadFile(backups.LastKept()), "before");
    ASSERT_TRUE(ReplaceFile(path, "after"));
    // A second KeepOnce for the same file succeeds without copying, so LastKept is empty and the
    // backup still holds "before".
    ASSERT_TRUE(backups.KeepOnce(path));  // once a run
    EXPECT_TRUE(backups.LastKept().empty());
    EXPECT_EQ(ReadFile(backups.Newest(dir.File("B.TVKR"))), "before");  // one folder however it is spelled

    // Only the newest generations stay.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(backups.KeepCopy(path, "copy " + std::to_string(i)));
    size_t copies = 0;
    // Five more copies after the first leave three in the file's folder, the newest being "copy
    // 4".
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::u8path(backups.FolderFor(path)))) {
        (void)e;
        ++copies;
    }
    EXPECT_EQ(copies, 3u);
    EXPECT_EQ(ReadFile(backups.Newest(path)), "copy 4");
}

// A roster written by the Linux program (the committed sample) reads the same
// here, and a save gives back the same bytes.
TEST(WindowsFiles, RosterFromLinuxReadsAndSavesByteForByte) {
    // TVKR_SAMPLE_ROSTER is a macro that the test build must define, giving the sample's path.
    const std::string sample = TVKR_SAMPLE_ROSTER;
    const std::string original = ReadFile(sample);
    // An empty read means the sample was not found, and the path is shown.
    ASSERT_FALSE(original.empty()) << sample;
    TempDir dir;
    const std::string path = dir.File("Sample.tvkr");
    WriteFile(path, original);
    Roster roster;
    roster.SetFilePath(path);
    ASSERT_EQ(roster.Load(), LoadResult::Ok);
    EXPECT_GT(roster.RecordCount(), 0u);
    ASSERT_EQ(roster.Save(), SaveResult::Ok);
    // Saving unchanged records must give back exactly the bytes that were read.
    EXPECT_EQ(ReadFile(path), original);
}
