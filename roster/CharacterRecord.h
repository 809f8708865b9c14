#pragma once
#include <cstdint>
#include <string>

// The text fields a character carries, in the order the file stores the
// thirteen one-line fields (first name .. race), then the ID and the notes.
enum class RecordField {
    FirstName,
    MiddleName,
    LastName,
    NickName,
    Age,
    Birthdate,
    EyeColor,
    HairColor,
    OriginalStory,
    Partner,
    Gender,
    Preference,
    Race,
    Id,
    Notes,
};
inline constexpr int kRecordFieldCount = 15;

// One character profile. A value type: copies are independent.
class CharacterRecord {
public:
    // User-provided, so that making a record (100,000 of them when a roster
    // loads) does not zero it first before constructing every member.
    CharacterRecord() {}
    virtual ~CharacterRecord() = default;

    std::string GetFirstName() const { return m_firstName; }
    std::string GetMiddleName() const { return m_middleName; }
    std::string GetLastName() const { return m_lastName; }
    std::string GetNickName() const { return m_nickName; }
    std::string GetDisplayName() const { return m_displayName; }
    std::string GetAge() const { return m_age; }
    std::string GetBirthdate() const { return m_birthdate; }
    std::string GetEyeColor() const { return m_eyeColor; }
    std::string GetHairColor() const { return m_hairColor; }
    std::string GetOriginalStory() const { return m_originalStory; }
    std::string GetPartner() const { return m_partner; }
    std::string GetGender() const { return m_gender; }
    std::string GetPreference() const { return m_preference; }
    std::string GetRace() const { return m_race; }
    std::string GetNotes() const { return m_notes; }
    std::string GetId() const { return m_id; }

    // Borrowed views used when names are joined, so no copy is made.
    const std::string& FirstNameRef() const { return m_firstName; }
    const std::string& LastNameRef() const { return m_lastName; }
    const std::string& NickNameRef() const { return m_nickName; }
    const std::string& DisplayNameRef() const { return m_displayName; }

    void SetFirstName(std::string v) { m_firstName = std::move(v); }
    void SetMiddleName(std::string v) { m_middleName = std::move(v); }
    void SetLastName(std::string v) { m_lastName = std::move(v); }
    void SetNickName(std::string v) { m_nickName = std::move(v); }
    void SetAge(std::string v) { m_age = std::move(v); }
    void SetBirthdate(std::string v) { m_birthdate = std::move(v); }
    void SetEyeColor(std::string v) { m_eyeColor = std::move(v); }
    void SetHairColor(std::string v) { m_hairColor = std::move(v); }
    void SetOriginalStory(std::string v) { m_originalStory = std::move(v); }
    void SetPartner(std::string v) { m_partner = std::move(v); }
    void SetGender(std::string v) { m_gender = std::move(v); }
    void SetPreference(std::string v) { m_preference = std::move(v); }
    void SetRace(std::string v) { m_race = std::move(v); }
    void SetNotes(std::string v) { m_notes = std::move(v); }
    void SetId(std::string v) { m_id = std::move(v); }

    // Stores a + ", " + b.
    void SetDisplayName(const std::string& a, const std::string& b);

    int32_t GetNumber() const { return m_number; }
    void SetNumber(int32_t n) { m_number = n; }

    // Table access for code that walks the fields as data (reader, writer,
    // form). The display name is not a RecordField: it is derived.
    // The member behind a field, so that loops over many records can use a
    // table of members instead of switching on every field.
    static constexpr std::string CharacterRecord::*FieldMember(RecordField f) {
        switch (f) {
            case RecordField::FirstName: return &CharacterRecord::m_firstName;
            case RecordField::MiddleName: return &CharacterRecord::m_middleName;
            case RecordField::LastName: return &CharacterRecord::m_lastName;
            case RecordField::NickName: return &CharacterRecord::m_nickName;
            case RecordField::Age: return &CharacterRecord::m_age;
            case RecordField::Birthdate: return &CharacterRecord::m_birthdate;
            case RecordField::EyeColor: return &CharacterRecord::m_eyeColor;
            case RecordField::HairColor: return &CharacterRecord::m_hairColor;
            case RecordField::OriginalStory: return &CharacterRecord::m_originalStory;
            case RecordField::Partner: return &CharacterRecord::m_partner;
            case RecordField::Gender: return &CharacterRecord::m_gender;
            case RecordField::Preference: return &CharacterRecord::m_preference;
            case RecordField::Race: return &CharacterRecord::m_race;
            case RecordField::Id: return &CharacterRecord::m_id;
            case RecordField::Notes: break;
        }
        return &CharacterRecord::m_notes;
    }
    const std::string& Field(RecordField f) const { return const_cast<CharacterRecord*>(this)->Field(f); }
    std::string& Field(RecordField f) {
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

private:
    // The roster's own store hands out records with the display name it kept.
    friend class RecordStore;

    std::string m_firstName;
    std::string m_middleName;
    std::string m_lastName;
    std::string m_nickName;
    std::string m_displayName;
    std::string m_age;
    std::string m_birthdate;
    int32_t m_number = 0;
    std::string m_eyeColor;
    std::string m_hairColor;
    std::string m_originalStory;
    std::string m_partner;
    std::string m_gender;
    std::string m_preference;
    std::string m_race;
    std::string m_notes;
    std::string m_id;
};

// One line of the character list: the text shown and the position number of
// the character it stands for.
struct DisplayEntry {
    std::string m_text;
    int32_t m_number = 0;
};
