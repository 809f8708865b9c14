#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "InstallerFile.h"
#include "VersionFile.h"

// What the update check tells the user. The words, icons and buttons are the
// program's (the GUI's); this library only says which.
enum class UpdateMessage {
    LibraryMissing,         // the internet library, or one of its entry points, is missing
    LibraryUnusable,        // a check was asked for without the library
    NoInternet,             // the library could not set up a transfer
    CannotConnectToUrl,     // a file could not be fetched whole: no answer, an error status, cut short,
                            // stalled, or not done by its deadline
    InstallerTooLarge,      // the installer is, or says it is, larger than any installer should be
    CannotCreateTempFile,
    CannotWriteTempFile,
    CannotOpenVersionFile,
    CannotReadVersionFile,  // unreadable, or "Version:" or "Filename:" missing
    BadInstallerName,       // the server named something other than a plain file
    LatestVersion,
    CannotMoveInstaller,    // no name in the folder can take the installer
    CannotStartInstaller,
};

// The user's side of the update check. Transfers run on a worker thread;
// every call here comes on the thread that called Run().
class UpdateUi {
public:
    virtual ~UpdateUi() = default;

    // Shows a message with an OK button and waits for it.
    virtual void Tell(UpdateMessage message) = 0;
    // Asks whether to download and install the new version (OK or Cancel).
    // The installer will be saved as `fileName` in `folder` (a full path):
    // a name no other file has there, unless something takes it meanwhile.
    virtual bool AskToDownload(const std::string& fileName, const std::string& folder) = 0;
    // Shows or hides the box that says the installer is being downloaded.
    virtual void ShowDownloading(bool show) = 0;
    // Called about twenty times a second while a file is fetched (the
    // version file as well as the installer), to show how far it is and to
    // keep the windows painted; `total` is 0 while the server has not said.
    // The user starts no other command meanwhile, but may stop the check at
    // any moment: false ends it without a message.
    virtual bool Transferring(uint64_t received, uint64_t total) = 0;
    // Called once after each transfer, however it ended.
    virtual void TransferEnded() = 0;
    // Before the installer starts: whether the program may end (the user may
    // still have something to save, and may choose to stay).
    virtual bool MayEndProgram() = 0;
    // Opens the installer (the full path of the file written) with the
    // desktop's application for it. False when it could not be started.
    virtual bool OpenInstaller(const std::string& path) = 0;
    // Ends the program as Exit does, without asking.
    virtual void EndProgram() = 0;
};

// What the program asks the update server, and where by default: the
// project's own update host, over HTTPS.
inline constexpr char kUpdateAgent[] = "Tovik CRP";
inline constexpr char kUpdateVersionFile[] = "tovik_update.txt";
inline constexpr char kDefaultUpdateBaseUrl[] = "https://updates.qalmorvane.org/distribute";

// The libcurl the system's own package installs, by the name the system's
// loader looks for (CurlLibrary.cpp, or its Windows counterpart).
const char* DefaultCurlLibrary();

struct UpdateOptions {
    std::string library = DefaultCurlLibrary();
    // Plain HTTP lets anyone on the way swap the installer; only a setting
    // made on purpose (a local mirror, the tests' loopback server) allows it.
    bool allowPlainHttp = false;
    // A server that does not answer, or stops sending, ends the check.
    long connectTimeoutSeconds = 20;
    long stallTimeoutSeconds = 30;
    // A server that sends, but too slowly to be of use (a few bytes a second
    // keep the stall time-out away), still ends each transfer by its
    // deadline. The version file is a few lines: a minute is plenty. The
    // installer may come over a slow line, so it gets half an hour.
    long versionFileDeadlineSeconds = 60;
    long installerDeadlineSeconds = 30 * 60;
    // No installer of this program comes near this; a server offering more
    // is not offering one, and the disk is not its to fill.
    uint64_t installerMaxBytes = 512ull * 1024 * 1024;
};

struct CurlLibrary;

// Asks the update server whether a newer version exists; if the user agrees,
// downloads its installer into the current folder, starts it and ends the
// program. The installer never replaces a file there but an installer saved
// by an earlier check; it takes a free name instead ("setup (1).bin"). Every
// step runs on the caller's thread except the transfers, and every failure is
// told to the user through UpdateUi and ends the check.
// No temporary file ("TVK...") outlives a check.
class UpdateChecker {
public:
    // Loads the internet library; when it or one of its entry points is
    // missing, tells the user and marks the checker unusable.
    explicit UpdateChecker(UpdateUi& ui, UpdateOptions options = {});
    ~UpdateChecker();
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    // False on every failure or refusal. True only when the installer was
    // started and the program asked to end.
    bool Run(const std::string& agent, const std::string& baseUrl, const std::string& versionFileName,
             const std::string& runningVersion);
    // Removes what is left of the temporary files; Run() leaves none of its
    // own, so this is for a check that was cut off.
    void DeleteTemporaryFile();

    bool IsUnusable() const { return m_unusable; }
    const VersionFile& Offered() const { return m_offered; }

private:
    bool Connect(const std::string& agent);
    // Fetches baseUrl/name into a new temporary file in m_folder, whose name
    // becomes m_tempFile. A file larger than `maxBytes`, or one that has not
    // come whole within `deadlineSeconds`, is refused and removed. An
    // installer is marked as this program's download.
    bool Download(const std::string& baseUrl, const std::string& name, uint64_t maxBytes, long deadlineSeconds,
                  bool isInstaller);
    bool FindFolder();
    bool ReadVersionFile(const std::string& path);
    bool IsNewer() const { return IsNewerVersion(m_runningVersion, m_offered.version); }
    bool CloseConnection();
    bool LaunchInstaller(const std::string& path, bool exitAfter);
    // Puts the downloaded installer in place; `path` becomes its full path.
    bool MoveInstaller(const InstallerName& chosen, std::string& path);
    // Removes a temporary file, or (Release) stops tracking one that moved.
    void ForgetTempFile(std::string path);
    void ReleaseTempFile(const std::string& path);

    enum class Fetch { Ok, Failed, TooLarge, WriteFailed, Stopped };
    Fetch Transfer(const std::string& url, int fd, uint64_t maxBytes, long deadlineSeconds);

    UpdateUi& m_ui;
    UpdateOptions m_options;
    std::unique_ptr<CurlLibrary> m_curl;
    bool m_unusable = false;
    bool m_globalInit = false;
    void* m_handle = nullptr;  // the transfer handle, from Connect to CloseConnection
    std::string m_folder;                  // the current folder as the check started: every file goes there
    std::string m_runningVersion;
    VersionFile m_offered;
    std::string m_tempFile;                // the most recent temporary file
    std::vector<std::string> m_tempFiles;  // every one not yet moved or removed
};
