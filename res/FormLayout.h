#pragma once
// Layout of the main form (template 101) in dialog units, and the table that
// ties each character field to its control, label and record member.
#include "CharacterRecord.h"
#include "Texts.h"
#include "resource.h"

namespace form {

struct DuRect {
    int x, y, w, h;
};

inline constexpr DuRect kFormSize = {0, 0, 417, 334};
// Where the window is shorter than the template (a small screen), Notes and
// the list give up height first, down to Notes of this height; below that the
// form scrolls.
inline constexpr int kNotesMinHeight = 40;

struct FieldSpec {
    int id;
    txt::UiText label;
    RecordField field;
    DuRect labelRect;
    DuRect editRect;
};

// In tab order: 1026..1033, 1035, 1036, 1034, 1037, 1038, 1025.
inline constexpr FieldSpec kFields[] = {
    {IDC_FIRST_NAME, txt::kLabelFirstName, RecordField::FirstName, {14, 22, 35, 8}, {15, 31, 111, 14}},
    {IDC_MIDDLE_NAME, txt::kLabelMiddleName, RecordField::MiddleName, {14, 51, 41, 8}, {15, 59, 111, 14}},
    {IDC_LAST_NAME, txt::kLabelLastName, RecordField::LastName, {14, 78, 34, 8}, {15, 87, 112, 14}},
    {IDC_NICK_NAME, txt::kLabelNickName, RecordField::NickName, {144, 22, 34, 8}, {145, 31, 111, 14}},
    {IDC_AGE, txt::kLabelAge, RecordField::Age, {144, 51, 14, 8}, {146, 60, 69, 14}},
    {IDC_BIRTHDATE, txt::kLabelBirthdate, RecordField::Birthdate, {144, 78, 30, 8}, {145, 87, 114, 14}},
    {IDC_GENDER, txt::kLabelGender, RecordField::Gender, {14, 105, 24, 8}, {15, 114, 43, 14}},
    {IDC_PREFERENCE, txt::kLabelPreference, RecordField::Preference, {71, 105, 36, 8}, {72, 113, 54, 14}},
    {IDC_EYE_COLOR, txt::kLabelEyeColor, RecordField::EyeColor, {13, 131, 32, 8}, {14, 140, 112, 14}},
    {IDC_HAIR_COLOR, txt::kLabelHairColor, RecordField::HairColor, {13, 159, 32, 8}, {14, 168, 112, 14}},
    {IDC_RACE, txt::kLabelRace, RecordField::Race, {143, 105, 44, 8}, {144, 113, 114, 14}},
    {IDC_ORIGINAL_STORY, txt::kLabelOriginalStory, RecordField::OriginalStory, {144, 132, 44, 8}, {146, 141, 111, 14}},
    {IDC_PARTNER, txt::kLabelPartner, RecordField::Partner, {144, 160, 60, 8}, {146, 169, 111, 14}},
    {IDC_NOTES, txt::kLabelNotes, RecordField::Notes, {13, 185, 20, 8}, {14, 194, 243, 108}},
};
inline constexpr int kFieldCount = sizeof(kFields) / sizeof(kFields[0]);

// Position of a record field in kFields; -1 for a field the form does not show.
constexpr int FieldIndex(RecordField field) {
    for (int i = 0; i < kFieldCount; ++i) {
        if (kFields[i].field == field) return i;
    }
    return -1;
}

struct ButtonSpec {
    int id;
    txt::UiText label;
    DuRect rect;
};

// In tab order after the fields.
inline constexpr ButtonSpec kEditButtons[] = {
    {IDC_EDIT_BUTTON, txt::kButtonEdit, {13, 307, 35, 14}},
    {IDC_ADD_BUTTON, txt::kButtonAdd, {53, 307, 35, 14}},
    {IDC_CLEAR_BUTTON, txt::kButtonClear, {93, 307, 35, 14}},
    {IDC_DELETE_BUTTON, txt::kButtonDelete, {133, 307, 35, 14}},
    {IDC_BACK_BUTTON, txt::kButtonBack, {173, 307, 35, 14}},
};

inline constexpr DuRect kCountLabel = {212, 309, 23, 8};
inline constexpr DuRect kCountBox = {235, 309, 25, 9};
inline constexpr DuRect kGroupInfo = {7, 7, 258, 320};
inline constexpr DuRect kGroupList = {270, 7, 140, 320};
inline constexpr DuRect kCharacterList = {276, 18, 127, 247};
inline constexpr DuRect kGroupSearch = {274, 269, 127, 50};
inline constexpr DuRect kSearchText = {280, 280, 84, 14};
inline constexpr DuRect kResetButton = {369, 278, 30, 14};
inline constexpr DuRect kSearchByLabel = {278, 295, 33, 8};
inline constexpr DuRect kSearchByList = {278, 303, 121, 12};

// Field format: "Arial", 175 twips (8.75 pt); the count uses 180 twips. The
// template's dialog font is 8 pt: the fields are sized relative to it.
inline constexpr double kDialogPointSize = 8.0;
inline constexpr char kFieldFace[] = "Arial";
inline constexpr double kFieldPointSize = 175.0 / 20.0;
inline constexpr double kCountPointSize = 180.0 / 20.0;

}  // namespace form
