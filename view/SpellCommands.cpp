// Spelling in the fields: misspelled words underlined as the user types,
// the context menu's suggestions for the word it was opened on, and the Edit
// menu's switch. Where spelling is not available none of it shows.
#include "CBRAXView.h"

#include <algorithm>
#include <iterator>

#include <wx/config.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "FormLayout.h"
#include "Texts.h"
#include "platform/SpellCheck.h"
#include "resource.h"

namespace {

// Settings: whether to check, and the dictionary chosen (none: the locale's).
constexpr char kCheckKey[] = "Spelling/Check";
constexpr char kLanguageKey[] = "Spelling/Language";

constexpr size_t kMostSuggestions = ID_SPELL_SUGGESTION_END - ID_SPELL_SUGGESTION;
constexpr size_t kMostLanguages = ID_SPELL_LANGUAGE_END - ID_SPELL_LANGUAGE;

// A number or a date is no word of a dictionary, and the names of invented
// people would all be underlined: those fields are not checked.
bool IsChecked(int index) {
    switch (form::kFields[index].field) {
        case RecordField::FirstName:
        case RecordField::MiddleName:
        case RecordField::LastName:
        case RecordField::NickName:
        case RecordField::Partner:
        case RecordField::Age:
        case RecordField::Birthdate: return false;
        default: return true;
    }
}

// A menu label shows a '&' of the text as it is.
wxString MenuLabel(wxString text) {
    text.Replace("&", "&&");
    return text;
}

wxMenu* MakeLanguageMenu() {
    auto* menu = new wxMenu;
    const wxString current = spell::CurrentLanguage();
    const std::vector<spell::Language> languages = spell::Languages();
    for (size_t i = 0; i < languages.size() && i < kMostLanguages; ++i) {
        const int id = ID_SPELL_LANGUAGE + static_cast<int>(i);
        menu->AppendRadioItem(id, MenuLabel(languages[i].name));
        menu->Check(id, languages[i].code == current);
    }
    return menu;
}

// The field the context menu was opened on and the position in it: under
// the pointer, or at the caret of the focused field when opened by keyboard.
wxTextCtrl* FieldAt(const wxContextMenuEvent& event, wxTextCtrl* focused, long& pos) {
    if (event.GetPosition() == wxDefaultPosition) {
        if (focused) pos = focused->GetInsertionPoint();
        return focused;
    }
    auto* field = wxDynamicCast(event.GetEventObject(), wxTextCtrl);
    if (field && field->HitTest(field->ScreenToClient(event.GetPosition()), &pos) == wxTE_HT_UNKNOWN)
        pos = field->GetInsertionPoint();
    return field;
}

// The suggestions (which only a field taking typing can take), then Add to
// Dictionary and Ignore All, at the top of `menu`.
void InsertWordItems(wxMenu& menu, const std::vector<wxString>& suggestions, bool editable) {
    size_t at = 0;
    for (size_t i = 0; i < suggestions.size(); ++i) {
        const int id = ID_SPELL_SUGGESTION + static_cast<int>(i);
        menu.Insert(at++, id, MenuLabel(suggestions[i]));
        menu.Enable(id, editable);
    }
    if (suggestions.empty()) menu.Enable(menu.Insert(at++, wxID_ANY, txt::kItemNoSuggestions)->GetId(), false);
    menu.InsertSeparator(at++);
    menu.Insert(at++, ID_SPELL_ADD_WORD, txt::kItemAddToDictionary);
    menu.Insert(at++, ID_SPELL_IGNORE_ALL, txt::kItemIgnoreAll);
    menu.InsertSeparator(at);
}

void WriteSetting(const char* key, const wxString& value) {
    if (wxConfigBase* config = wxConfigBase::Get(false)) config->Write(key, value);
}

}  // namespace

// The dictionary kept in the settings (where it is still installed), and
// whether to check at all: on unless the user turned it off.
void CBRAXView::AttachSpelling() {
    if (!spell::Available()) return;
    const wxConfigBase* config = wxConfigBase::Get(false);
    const wxString language = config ? config->Read(kLanguageKey, wxString()) : wxString();
    if (!language.empty()) spell::SetLanguage(language);
    m_spellChecking = config ? config->ReadBool(kCheckKey, true) : true;
    ShowSpelling();
}

void CBRAXView::ShowSpelling() {
    for (int i = 0; i < form::kFieldCount; ++i)
        if (IsChecked(i)) spell::SetChecking(m_fields[i], m_spellChecking);
}

void CBRAXView::DetachSpelling() {
    for (int i = 0; i < form::kFieldCount; ++i)
        if (IsChecked(i)) spell::Detach(m_fields[i]);
}

void CBRAXView::OnCheckSpelling(wxCommandEvent&) {
    if (!spell::Available()) return;
    m_spellChecking = !m_spellChecking;
    if (wxConfigBase* config = wxConfigBase::Get(false)) config->Write(kCheckKey, m_spellChecking);
    ShowSpelling();
}

void CBRAXView::OnUpdateCheckSpelling(wxUpdateUIEvent& event) {
    event.Enable(spell::Available());
    event.Check(spell::Available() && m_spellChecking);
}

// Above the Edit commands, on a checked field: the suggestions for the
// misspelled word under the pointer (or at the caret, from the keyboard), Add
// to Dictionary and Ignore All; then the dictionaries to choose from. Returns
// the word the items are for.
CBRAXView::SpellTarget CBRAXView::AddSpellingItems(wxMenu& menu, const wxContextMenuEvent& event) {
    SpellTarget target;
    if (!spell::Available() || !m_spellChecking) return target;
    long pos = 0;
    wxTextCtrl* field = FieldAt(event, FocusedText(), pos);
    const auto index = std::find(std::begin(m_fields), std::end(m_fields), field) - std::begin(m_fields);
    if (!field || index == form::kFieldCount || !IsChecked(static_cast<int>(index))) return target;
    menu.Insert(0, wxID_ANY, txt::kMenuSpellingLanguage, MakeLanguageMenu());
    menu.InsertSeparator(1);

    long from = 0, to = 0;
    if (!spell::WordAt(field->GetValue(), pos, from, to)) return target;
    const wxString word = field->GetRange(from, to);
    if (spell::IsCorrect(word)) return target;
    target = SpellTarget{field, from, to, spell::Suggestions(word, kMostSuggestions)};
    InsertWordItems(menu, target.suggestions, field->IsEditable());
    return target;
}

// False when `command` is none of the spelling items.
bool CBRAXView::RunSpellCommand(const SpellTarget& target, int command) {
    if (command >= ID_SPELL_LANGUAGE && command < ID_SPELL_LANGUAGE_END) {
        const std::vector<spell::Language> languages = spell::Languages();
        const size_t i = static_cast<size_t>(command - ID_SPELL_LANGUAGE);
        if (i < languages.size() && spell::SetLanguage(languages[i].code)) WriteSetting(kLanguageKey, languages[i].code);
        return true;
    }
    if (command != ID_SPELL_ADD_WORD && command != ID_SPELL_IGNORE_ALL &&
        (command < ID_SPELL_SUGGESTION || command >= ID_SPELL_SUGGESTION_END))
        return false;
    wxTextCtrl* field = target.field;
    if (!field) return true;
    const wxString word = field->GetRange(target.from, target.to);
    if (command == ID_SPELL_ADD_WORD) {
        spell::AddToDictionary(word);
    } else if (command == ID_SPELL_IGNORE_ALL) {
        spell::IgnoreAll(word);
    } else if (const size_t i = static_cast<size_t>(command - ID_SPELL_SUGGESTION);
               i < target.suggestions.size() && field->IsEditable()) {
        // One step of the field's history, so that Undo brings the word back.
        EditAsOneStep(field, [&] { field->Replace(target.from, target.to, target.suggestions[i]); });
        field->SetFocus();
        field->SetInsertionPoint(target.from + static_cast<long>(target.suggestions[i].length()));
    }
    return true;
}
