// InstallerFile.h on Windows. There is no extended attribute to know an
// earlier download by, so none is ever recognised: every download takes a
// free name, and nothing in the folder is ever replaced.
#include <fcntl.h>
#include <io.h>

#include <random>

#include "InstallerFile.h"
#include "WinPath.h"

namespace {

using fileio::win::Wide;

constexpr unsigned kMaxNumber = 999;

std::string PathIn(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' || folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// Whether nothing has the name: false also where it cannot be told.
bool IsFree(const std::string& path, bool& known) {
    known = true;
    if (::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = ::GetLastError();
    known = error == ERROR_FILE_NOT_FOUND;
    return known;
}

}  // namespace

int CreateDownloadFile(const std::string& folder, std::string& path) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::string name = "TVK";
        for (int i = 0; i < 6; ++i) name += kChars[random() % (sizeof kChars - 1)];
        const std::string made = PathIn(folder, name + ".tmp");
        const HANDLE h = ::CreateFileW(Wide(made).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            return -1;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(h);
            ::DeleteFileW(Wide(made).c_str());
            return -1;
        }
        path = made;
        return fd;
    }
    return -1;
}

void MarkAsDownload(int) {}

bool IsEarlierDownload(const std::string&) { return false; }

bool ChooseInstallerName(const std::string& folder, const std::string& offered, InstallerName& out) {
    for (unsigned i = 0; i <= kMaxNumber; ++i) {
        const std::string name = NumberedName(offered, i);
        bool known = true;
        if (IsFree(PathIn(folder, name), known)) {
            out = {name, i};
            return true;
        }
        if (!known) return false;  // a name too long, a folder that cannot be read
    }
    return false;
}

bool PlaceInstaller(const std::string& temp, const std::string& folder, const std::string& offered,
                    const InstallerName& chosen, std::string& placed) {
    for (unsigned i = chosen.index; i <= kMaxNumber; ++i) {
        const std::string name = NumberedName(offered, i);
        // Without MOVEFILE_REPLACE_EXISTING: a name taken meanwhile fails.
        if (::MoveFileExW(Wide(temp).c_str(), Wide(PathIn(folder, name)).c_str(), MOVEFILE_WRITE_THROUGH)) {
            placed = name;
            return true;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return false;
    }
    return false;
}
