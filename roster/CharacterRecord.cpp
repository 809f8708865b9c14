#include "CharacterRecord.h"

void CharacterRecord::SetDisplayName(const std::string& a, const std::string& b) {
    m_displayName.clear();
    m_displayName.reserve(a.size() + 2 + b.size());
    m_displayName.append(a).append(", ").append(b);
}

const std::string& CharacterRecord::Field(RecordField f) const {
    return const_cast<CharacterRecord*>(this)->Field(f);
}

std::string& CharacterRecord::Field(RecordField f) {
    switch (f) {
        case RecordField::FirstName: return m_firstName;
        case RecordField::MiddleName: return m_middleName;
        case RecordField::LastName: return m_lastName;
        case RecordField::NickName: return m_nickName;
        case RecordField::Age: return m_age;
        case RecordField::Birthdate: return m_birthdate;
        case RecordField::EyeColor: return m_eyeColor;
        case RecordField::HairColor: return m_hairColor;
        case RecordField::OriginalStory: return m_originalStory;
        case RecordField::Partner: return m_partner;
        case RecordField::Gender: return m_gender;
        case RecordField::Preference: return m_preference;
        case RecordField::Race: return m_race;
        case RecordField::Id: return m_id;
        case RecordField::Notes: break;
    }
    return m_notes;
}
