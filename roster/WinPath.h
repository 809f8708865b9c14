#pragma once
// Windows only: the roster library keeps UTF-8 paths; the system takes UTF-16.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The roster library has a ReplaceFile of its own (FileIo.h).
#undef ReplaceFile

#include <cstdint>
#include <string>

namespace fileio::win {

// UTF-8 to UTF-16, with '/' as '\\' (some calls take only the latter).
std::wstring Wide(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

// What GetFileInformationByHandle tells of the file `path` names (through
// links); false when it cannot be opened for that.
bool FileInfo(const std::string& path, BY_HANDLE_FILE_INFORMATION& info);
// A FILETIME (100 ns since 1601) in nanoseconds.
int64_t FileTimeNs(const FILETIME& t);

// An environment folder (LOCALAPPDATA, APPDATA) in UTF-8; empty where unset.
std::string EnvFolder(const wchar_t* name);

}  // namespace fileio::win
