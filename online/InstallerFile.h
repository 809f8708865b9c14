#pragma once
#include <string>

// Where a downloaded installer goes. The folder it lands in is the user's
// current folder, which may hold anything (a roster, its backups, a link to
// elsewhere): a download takes a name of its own there and never replaces a
// file, except an installer this program saved earlier.

// The extended attribute by which a saved installer is known again.
inline constexpr char kDownloadAttribute[] = "user.tvkr.download";

// `name` with " (n)" before its extension (what follows its last dot), or at
// its end when it has none; `name` itself for n == 0.
std::string NumberedName(const std::string& name, unsigned n);

// Creates an empty file "TVK<unique>.tmp" in `folder` (a full path), where
// the installer has to land, open for writing; -1 when it cannot.
int CreateDownloadFile(const std::string& folder, std::string& path);

// Marks the open file as an installer saved by this program, as it now is
// (size and modification time). Where the file system keeps no extended
// attributes nothing is marked, and the file will simply never be replaced.
void MarkAsDownload(int fd);

// Whether `path` is an installer this program saved and nothing changed
// since: a regular file of the user's (not a link to one) carrying the mark
// for its present size and modification time.
bool IsEarlierDownload(const std::string& path);

struct InstallerName {
    std::string name;    // a file name in the folder
    unsigned index = 0;  // its number: NumberedName(offered, index)
};

// The first of `offered`, "offered (1)", ... in `folder` that is free or an
// earlier download. False when none can be used.
bool ChooseInstallerName(const std::string& folder, const std::string& offered, InstallerName& out);

// Puts the downloaded file `temp` (in `folder`) in place as `chosen.name`, or,
// when something has taken that name meanwhile, as the next numbered name
// that is free. Nothing but an earlier download is ever replaced, and no
// window is left in which a file appearing under the name would be. On
// success `placed` is the name written and `temp` no longer needs removing;
// on failure `temp` still holds the download.
bool PlaceInstaller(const std::string& temp, const std::string& folder, const std::string& offered,
                    const InstallerName& chosen, std::string& placed);
