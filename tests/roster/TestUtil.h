#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "CharacterRecord.h"

namespace testutil {

// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
#ifdef _WIN32
        // No mkdtemp: a random name, made only where nothing has it.
        std::random_device seed;
        for (int attempt = 0; attempt < 20 && m_path.empty(); ++attempt) {
            auto candidate = std::filesystem::temp_directory_path() / ("tvkr-test-" + std::to_string(seed()));
            if (std::filesystem::create_directory(candidate)) m_path = candidate;
        }
        if (m_path.empty()) ADD_FAILURE() << "no temporary folder could be made";
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "tvkr-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        m_path = pattern;
#endif
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }
    // Names of everything in the folder, to see that no temporary file stayed.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_path)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_path;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A record from its one-line fields in file order (first name .. race/species;
// missing ones empty), its notes and its ID.
inline CharacterRecord Rec(int32_t number, const std::vector<std::string>& lineFields, const std::string& notes = "",
                           const std::string& id = "") {
    CharacterRecord r;
    r.SetNumber(number);
    for (size_t i = 0; i < lineFields.size(); ++i) r.Field(static_cast<RecordField>(i)) = lineFields[i];
    r.SetNotes(notes);
    r.SetId(id);
    return r;
}

// Every stored member of a record in one readable string, for comparisons
// whose failures show which field differs.
inline std::string Describe(const CharacterRecord& r) {
    std::string s = "#" + std::to_string(r.GetNumber());
    for (int f = 0; f < kRecordFieldCount; ++f) {
        s += " |";
        for (unsigned char c : r.Field(static_cast<RecordField>(f))) {
            if (c >= 0x20 && c < 0x7f && c != '\\') {
                s += static_cast<char>(c);
            } else {
                static const char hex[] = "0123456789abcdef";
                s += "\\x";
                s += hex[c >> 4];
                s += hex[c & 15];
            }
        }
    }
    return s;
}

inline std::vector<std::string> Describe(const std::vector<CharacterRecord>& records) {
    std::vector<std::string> out;
    for (const CharacterRecord& r : records) out.push_back(Describe(r));
    return out;
}

}  // namespace testutil
