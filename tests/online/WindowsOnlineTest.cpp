// The update check's Windows parts: the library loaded by name, and a
// download that never takes a name something else has. Run under Wine.
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "InstallerFile.h"
#include "UpdateChecker.h"

namespace {

struct QuietUi : UpdateUi {
    std::vector<UpdateMessage> told;
    void Tell(UpdateMessage message) override { told.push_back(message); }
    bool AskToDownload(const std::string&, const std::string&) override { return false; }
    void ShowDownloading(bool) override {}
    bool Transferring(uint64_t, uint64_t) override { return true; }
    void TransferEnded() override {}
    bool MayEndProgram() override { return false; }
    bool OpenInstaller(const std::string&) override { return false; }
    void EndProgram() override {}
};

// A scratch folder under the system temp folder, named with a random number so separate runs do
// not share it. It is removed with all its contents when the object ends, and the error_code form
// keeps a failed removal from throwing out of the destructor.
struct Folder {
    std::filesystem::path path;
    Folder() {
        std::random_device seed;
        path = std::filesystem::temp_directory_path() / ("tvkr-online-" + std::to_string(seed()));
        std::filesystem::create_directory(path);
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // Gives a path inside the folder as UTF-8 text, the form the tests pass to the functions under
    // test.
    std::string Name(const std::string& name) const { return (path / name).u8string(); }
};

// Reads a whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string Read(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A library that cannot be loaded, or that loads but lacks an entry point, must leave the checker
// unusable. In each case the UI must be told exactly one message, LibraryMissing.
TEST(WindowsOnline, TheLibraryIsLoadedByItsWindowsName) {
    EXPECT_STREQ(DefaultCurlLibrary(), "libcurl-x64.dll");
    EXPECT_EQ(UpdateOptions().library, "libcurl-x64.dll");
    struct Case {
        const char* what;
        std::string library;
    };
    const Case cases[] = {
        {"no such library", "tvkr-no-such-curl.dll"},
        {"an entry point missing", CURL_STUB_WITHOUT_GETINFO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuietUi ui;
        UpdateOptions options;
        options.library = c.library;
        UpdateChecker checker(ui, options);
        EXPECT_TRUE(checker.IsUnusable());
        EXPECT_EQ(ui.told, std::vector<UpdateMessage>{UpdateMessage::LibraryMissing});
    }
}

// The existing setup.exe makes ChooseInstallerName pick setup (1).exe. When that name is also
// taken before placing, PlaceInstaller must move on to setup (2).exe, leave both other files
// untouched and remove the temporary download.
TEST(WindowsOnline, InstallerNeverReplacesAFile) {
    Folder folder;
    std::ofstream(std::filesystem::u8path(folder.Name("setup.exe"))) << "a roster someone named so";
    InstallerName chosen;
    ASSERT_TRUE(ChooseInstallerName(folder.path.u8string(), "setup.exe", chosen));
    EXPECT_EQ(chosen.name, "setup (1).exe");

    std::string temp;
    const int fd = CreateDownloadFile(folder.path.u8string(), temp);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::_write(fd, "installer", 9), 9);
    MarkAsDownload(fd);
    ASSERT_EQ(::_close(fd), 0);
    // A download file made in this run must not be taken for one left behind by an earlier run.
    EXPECT_FALSE(IsEarlierDownload(temp));

    // Taken meanwhile: the next free name.
    std::ofstream(std::filesystem::u8path(folder.Name("setup (1).exe"))) << "made meanwhile";
    std::string placed;
    ASSERT_TRUE(PlaceInstaller(temp, folder.path.u8string(), "setup.exe", chosen, placed));
    EXPECT_EQ(placed, "setup (2).exe");
    EXPECT_EQ(Read(folder.Name("setup.exe")), "a roster someone named so");
    EXPECT_EQ(Read(folder.Name("setup (1).exe")), "made meanwhile");
    EXPECT_EQ(Read(folder.Name("setup (2).exe")), "installer");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(temp)));
}
