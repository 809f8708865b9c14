/*
 * Sets the display name to the two strings joined by a comma and a space.
 */
#include "CharacterRecord.h"

void CharacterRecord::SetDisplayName(const std::string& a, const std::string& b) {
    m_displayName.clear();
    m_displayName.reserve(a.size() + 2 + b.size());
    m_displayName.append(a).append(", ").append(b);
}
