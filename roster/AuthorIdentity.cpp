/*
 * Builds character IDs from an author's name: SetName turns the name into a capitalised prefix,
 * and SetNumber or NextId join that prefix to a running number to form the current ID.
 */
#include "AuthorIdentity.h"

#include "CodePage.h"

std::string AuthorIdentity::MakePrefix(const std::string& name) {
    const std::string upper = cp1252::Upper(name);
    const int32_t len = static_cast<int32_t>(upper.size() > 0x7fffffff ? 0x7fffffff : upper.size());
    if (len < m_letterCount) {
        m_letterCount = len;
        return upper;
    }
    // "Johnson" becomes "JOHNS" with a count of 5, while "Al" takes the branch above and gives
    // "AL" with a count of 2.
    m_letterCount = len > 5 ? 5 : len;
    return upper.substr(0, static_cast<size_t>(m_letterCount));
}

void AuthorIdentity::SetName(const char* name) { SetName(std::string(name ? name : "")); }

void AuthorIdentity::SetName(const std::string& name) {
    m_name = name;
    // m_id keeps the old prefix until the next SetNumber or NextId.
    m_prefix = MakePrefix(name);
}

void AuthorIdentity::SetNumber(int32_t n) {
    m_number = n;
    m_id = m_prefix + std::to_string(n);
}

std::string AuthorIdentity::NextId() {
    // Wraps like the 32-bit counter it is instead of overflowing.
    SetNumber(static_cast<int32_t>(static_cast<uint32_t>(m_number) + 1u));
    return m_id;
}
