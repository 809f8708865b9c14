#pragma once
#include <cstdint>
#include <string>

// Author name, the ID prefix formed from it and the running number from which
// character IDs are handed out. Lives in memory only.
class AuthorIdentity {
public:
    virtual ~AuthorIdentity() = default;

    std::string GetName() const { return m_name; }
    std::string GetPrefix() const { return m_prefix; }
    std::string GetId() const { return m_id; }
    int32_t GetNumber() const { return m_number; }
    int32_t GetLetterCount() const { return m_letterCount; }

    // First min(len, 5) bytes of the name in capitals; updates m_letterCount.
    std::string MakePrefix(const std::string& name);
    void SetName(const char* name);
    void SetName(const std::string& name);
    void SetPrefix(const std::string& prefix) { m_prefix = prefix; }
    void SetNumber(int32_t n);
    std::string NextId();

private:
    std::string m_name = "Guest";
    std::string m_prefix = "GUE";
    int32_t m_letterCount = 5;
    int32_t m_number = 300;
    std::string m_id = "GUE300";
};
