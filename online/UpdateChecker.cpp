#include "UpdateChecker.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "CurlLibrary.h"
#include "InstallerFile.h"
#include "PercentEncode.h"

namespace {

// A version file is a few lines; anything much larger is not one, and is not
// worth a disk's worth of space.
constexpr uint64_t kVersionFileMax = 64 * 1024;
// Below this many bytes a second for the stall time, a transfer has stalled.
constexpr long kStallBytesPerSecond = 64;
constexpr auto kPaintInterval = std::chrono::milliseconds(50);

// What one transfer shares between the worker that runs it and the thread
// that waits for it.
struct TransferState {
    int fd = -1;
    uint64_t maxBytes = 0;
    std::chrono::steady_clock::time_point deadline;
    const CurlLibrary* curl = nullptr;
    CURL* handle = nullptr;
    std::atomic<uint64_t> received{0};
    std::atomic<uint64_t> total{0};
    std::atomic<bool> abort{false};
    bool writeFailed = false;  // worker only until it is done
    bool tooLarge = false;

    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    CURLcode result = CURLE_OK;
};

// Whether the server said, before the body, that it sends more than the
// transfer may take: such a file is refused before a byte of it is written.
bool StatesTooMuch(const TransferState& state) {
    curl_off_t stated = -1;
    if (state.curl->easy_getinfo(state.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &stated) != CURLE_OK) return false;
    return stated > 0 && static_cast<uint64_t>(stated) > state.maxBytes;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
    auto& state = *static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    if (state.received + bytes > state.maxBytes || (state.received == 0 && StatesTooMuch(state))) {
        state.tooLarge = true;
        return 0;  // ends the transfer with an error
    }
    for (size_t written = 0; written < bytes;) {
        const ssize_t n = ::write(state.fd, data + written, bytes - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            state.writeFailed = true;
            return 0;
        }
        written += static_cast<size_t>(n);
    }
    state.received += bytes;
    return bytes;
}

int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t, curl_off_t, curl_off_t) {
    auto& state = *static_cast<TransferState*>(user);
    if (downloadTotal > 0) state.total = static_cast<uint64_t>(downloadTotal);
    if (state.total > state.maxBytes) {
        state.tooLarge = true;
        return 1;
    }
    // CURLOPT_TIMEOUT ends it too; this covers a library that rounds it.
    if (std::chrono::steady_clock::now() > state.deadline) return 1;
    return state.abort ? 1 : 0;
}

}  // namespace

UpdateChecker::UpdateChecker(UpdateUi& ui, UpdateOptions options)
    : m_ui(ui), m_options(std::move(options)), m_curl(std::make_unique<CurlLibrary>()) {
    if (!m_curl->Load(m_options.library)) {
        m_unusable = true;
        m_ui.Tell(UpdateMessage::LibraryMissing);
    }
}

UpdateChecker::~UpdateChecker() {
    DeleteTemporaryFile();
    CloseConnection();
    if (m_globalInit) m_curl->global_cleanup();
}

bool UpdateChecker::Run(const std::string& agent, const std::string& baseUrl, const std::string& versionFileName,
                        const std::string& runningVersion) {
    if (m_unusable) {
        m_ui.Tell(UpdateMessage::LibraryUnusable);
        return false;
    }
    // However the check ends, it leaves no connection and no temporary file.
    struct Cleanup {
        UpdateChecker& checker;
        ~Cleanup() {
            checker.CloseConnection();
            checker.DeleteTemporaryFile();
        }
    } cleanup{*this};

    m_runningVersion = runningVersion;
    if (!Connect(agent)) return false;
    if (!FindFolder()) return false;
    if (!Download(baseUrl, versionFileName, kVersionFileMax, m_options.versionFileDeadlineSeconds, false))
        return false;
    const std::string versionFile = m_tempFile;
    const bool read = ReadVersionFile(versionFile);
    ForgetTempFile(versionFile);
    if (!read) return false;
    if (!IsNewer()) {
        m_ui.Tell(UpdateMessage::LatestVersion);
        return false;
    }
    // The name comes from the server and becomes a file here: nothing but a
    // plain file name in the current folder.
    if (!IsPlainInstallerName(m_offered.installer)) {
        m_ui.Tell(UpdateMessage::BadInstallerName);
        return false;
    }
    // The user is told the name the file will have, so it is chosen now.
    InstallerName chosen;
    if (!ChooseInstallerName(m_folder, m_offered.installer, chosen)) {
        m_ui.Tell(UpdateMessage::CannotMoveInstaller);
        return false;
    }
    if (!m_ui.AskToDownload(chosen.name, m_folder)) return false;

    m_ui.ShowDownloading(true);
    const bool downloaded =
        Download(baseUrl, m_offered.installer, m_options.installerMaxBytes, m_options.installerDeadlineSeconds, true);
    m_ui.ShowDownloading(false);
    if (!downloaded) return false;
    CloseConnection();
    std::string installer;
    if (!MoveInstaller(chosen, installer)) {
        m_ui.Tell(UpdateMessage::CannotMoveInstaller);
        return false;
    }
    DeleteTemporaryFile();
    return LaunchInstaller(installer, true);
}

// Every file of the check goes into one folder, whatever becomes of the
// current folder meanwhile: the one the user is told about.
bool UpdateChecker::FindFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) {
        m_ui.Tell(UpdateMessage::CannotCreateTempFile);
        return false;
    }
    m_folder = folder.u8string();  // UTF-8, as every path here (also on Windows)
    return true;
}

bool UpdateChecker::Connect(const std::string& agent) {
    if (!m_globalInit) {
        if (m_curl->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            m_ui.Tell(UpdateMessage::NoInternet);
            return false;
        }
        m_globalInit = true;
    }
    CURL* handle = m_curl->easy_init();
    if (!handle) {
        m_ui.Tell(UpdateMessage::NoInternet);
        return false;
    }
    m_handle = handle;
    // HTTPS with certificate checks (libcurl's default), redirects included,
    // unless plain HTTP was allowed on purpose. A library too old to restrict
    // the protocols is not used.
    const char* protocols = m_options.allowPlainHttp ? "http,https" : "https";
    const auto set = [&](CURLoption option, auto value) {
        return m_curl->easy_setopt(handle, option, value) == CURLE_OK;
    };
    const bool ready = set(CURLOPT_PROTOCOLS_STR, protocols) && set(CURLOPT_REDIR_PROTOCOLS_STR, protocols) &&
                       set(CURLOPT_SSL_VERIFYPEER, 1L) && set(CURLOPT_SSL_VERIFYHOST, 2L) &&
                       set(CURLOPT_USERAGENT, agent.c_str()) && set(CURLOPT_NOSIGNAL, 1L) &&
                       set(CURLOPT_FOLLOWLOCATION, 1L) && set(CURLOPT_MAXREDIRS, 5L) &&
                       set(CURLOPT_FAILONERROR, 1L) && set(CURLOPT_CONNECTTIMEOUT, m_options.connectTimeoutSeconds) &&
                       set(CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond) &&
                       set(CURLOPT_LOW_SPEED_TIME, m_options.stallTimeoutSeconds) &&
                       set(CURLOPT_WRITEFUNCTION, &WriteToFile) && set(CURLOPT_NOPROGRESS, 0L) &&
                       set(CURLOPT_XFERINFOFUNCTION, &OnProgress);
    if (!ready) {
        m_ui.Tell(UpdateMessage::NoInternet);
        return false;
    }
    return true;
}

bool UpdateChecker::Download(const std::string& baseUrl, const std::string& name, uint64_t maxBytes,
                             long deadlineSeconds, bool isInstaller) {
    // The name may hold anything a file name can ("setup 2.bin"); the URL
    // asks for exactly that name.
    const std::string url = baseUrl + "/" + PercentEncode(name);
    std::string tempName;
    const int fd = CreateDownloadFile(m_folder, tempName);
    if (fd < 0) {
        m_ui.Tell(UpdateMessage::CannotCreateTempFile);
        return false;
    }
    m_tempFile = tempName;
    m_tempFiles.push_back(tempName);

    Fetch fetched = Transfer(url, fd, maxBytes, deadlineSeconds);
    if (fetched == Fetch::Ok && isInstaller) MarkAsDownload(fd);
    if (::close(fd) != 0 && fetched == Fetch::Ok) fetched = Fetch::WriteFailed;
    switch (fetched) {
        case Fetch::Ok: return true;
        case Fetch::Failed: m_ui.Tell(UpdateMessage::CannotConnectToUrl); break;
        case Fetch::TooLarge:
            m_ui.Tell(isInstaller ? UpdateMessage::InstallerTooLarge : UpdateMessage::CannotReadVersionFile);
            break;
        case Fetch::WriteFailed: m_ui.Tell(UpdateMessage::CannotWriteTempFile); break;
        case Fetch::Stopped: break;  // the user's own choice
    }
    // Whatever came of an error page or a broken transfer is no use to anyone.
    ForgetTempFile(tempName);
    return false;
}

// Runs the transfer on a worker thread, so that the windows stay painted
// while the network is slow; this thread waits, calling the UI.
UpdateChecker::Fetch UpdateChecker::Transfer(const std::string& url, int fd, uint64_t maxBytes,
                                             long deadlineSeconds) {
    CURL* handle = static_cast<CURL*>(m_handle);
    TransferState state;
    state.fd = fd;
    state.maxBytes = maxBytes;
    state.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
    state.curl = m_curl.get();
    state.handle = handle;
    const auto set = [&](CURLoption option, auto value) {
        return m_curl->easy_setopt(handle, option, value) == CURLE_OK;
    };
    if (!set(CURLOPT_URL, url.c_str()) || !set(CURLOPT_WRITEDATA, static_cast<void*>(&state)) ||
        !set(CURLOPT_XFERINFODATA, static_cast<void*>(&state)) || !set(CURLOPT_TIMEOUT, deadlineSeconds)) {
        return Fetch::Failed;
    }

    std::thread worker([this, handle, &state] {
        const CURLcode result = m_curl->easy_perform(handle);
        std::lock_guard<std::mutex> lock(state.mutex);
        state.result = result;
        state.done = true;
        state.doneChanged.notify_all();
    });
    // Also when the UI throws: the worker must not outlive `state`.
    struct Join {
        UpdateUi& ui;
        TransferState& state;
        std::thread& worker;
        ~Join() {
            state.abort = true;
            worker.join();
            ui.TransferEnded();
        }
    } join{m_ui, state, worker};

    bool stopped = false;
    for (;;) {
        if (!stopped && !m_ui.Transferring(state.received, state.total)) {
            stopped = true;
            state.abort = true;  // the worker ends at its next progress call
        }
        std::unique_lock<std::mutex> lock(state.mutex);
        if (state.doneChanged.wait_for(lock, kPaintInterval, [&] { return state.done; })) break;
    }
    if (stopped) return Fetch::Stopped;
    m_ui.Transferring(state.received, state.total);

    if (state.tooLarge) return Fetch::TooLarge;
    if (state.writeFailed) return Fetch::WriteFailed;
    if (state.result != CURLE_OK) return Fetch::Failed;
    // Only the file itself counts, never a redirect or an empty answer.
    long status = 0;
    if (m_curl->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return Fetch::Failed;
    return status >= 200 && status < 300 ? Fetch::Ok : Fetch::Failed;
}

bool UpdateChecker::ReadVersionFile(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in) {
        m_ui.Tell(UpdateMessage::CannotOpenVersionFile);
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !ReadVersionText(text, m_offered)) {
        m_ui.Tell(UpdateMessage::CannotReadVersionFile);
        return false;
    }
    return true;
}

bool UpdateChecker::CloseConnection() {
    if (m_handle) m_curl->easy_cleanup(static_cast<CURL*>(m_handle));
    m_handle = nullptr;
    return true;
}

bool UpdateChecker::MoveInstaller(const InstallerName& chosen, std::string& path) {
    const std::string temp = m_tempFile;
    std::string placed;
    if (!PlaceInstaller(temp, m_folder, m_offered.installer, chosen, placed)) return false;
    ReleaseTempFile(temp);
    path = (std::filesystem::u8path(m_folder) / std::filesystem::u8path(placed)).u8string();
    return true;
}

void UpdateChecker::ReleaseTempFile(const std::string& path) {
    m_tempFiles.erase(std::remove(m_tempFiles.begin(), m_tempFiles.end(), path), m_tempFiles.end());
    if (m_tempFile == path) m_tempFile.clear();
}

void UpdateChecker::ForgetTempFile(std::string path) {
    if (path.empty()) return;
    std::remove(path.c_str());
    ReleaseTempFile(path);
}

void UpdateChecker::DeleteTemporaryFile() {
    for (const std::string& path : m_tempFiles) std::remove(path.c_str());
    m_tempFiles.clear();
    m_tempFile.clear();
}

bool UpdateChecker::LaunchInstaller(const std::string& path, bool exitAfter) {
    // Asked first: once the installer runs, the program has to end.
    if (exitAfter && !m_ui.MayEndProgram()) return false;
    if (!m_ui.OpenInstaller(path)) {
        m_ui.Tell(UpdateMessage::CannotStartInstaller);
        return false;
    }
    if (exitAfter) m_ui.EndProgram();
    return true;
}
