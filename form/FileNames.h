#pragma once
// The name of a file as messages name it: the last part of its path.
#include <filesystem>
#include <string>

inline std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }
