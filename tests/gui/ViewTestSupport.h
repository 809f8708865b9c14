#pragma once
// The main form driven as a user drives it: a fixture with the real controls,
// roster bytes built independently of the program's writer, and message
// expectations. Shared by the form's test files.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "GuiTestSupport.h"
#include "Texts.h"
#include "resource.h"
#include "view/CBRAXView.h"
#include "view/CharacterListBox.h"

namespace viewtest {

// ---------------------------------------------------------------------------
// Roster bytes, built here independently of the program's writer.

inline std::string Scramble(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        const char b = static_cast<char>(c + 2);
        if (b == '\n') out += '\r';
        out += b;
    }
    return out;
}

// A character as the file stores it: the thirteen one-line fields in file
// order, then the notes.
struct Ch {
    std::string first, middle, last, nick, age, birth, eye, hair, story, partner, gender, pref, race, notes;
};

inline std::string Block(int number, const Ch& c) {
    std::string out = std::to_string(number) + "\r\n";
    for (const std::string* f : {&c.first, &c.middle, &c.last, &c.nick, &c.age, &c.birth, &c.eye, &c.hair,
                                 &c.story, &c.partner, &c.gender, &c.pref, &c.race}) {
        out += Scramble(*f) + "\r\n";
    }
    return out + Scramble(c.notes) + "\x02\r\n";
}

inline std::string RosterBytes(const std::vector<Ch>& chars, const std::string& trailer = "0\r\n") {
    std::string out = std::to_string(chars.size()) + "\r\n";
    for (size_t i = 0; i < chars.size(); ++i) out += Block(static_cast<int>(i) + 1, chars[i]);
    return out + trailer;
}

inline std::string LockedTrailer(const std::string& password) { return "\x01\r\n" + Scramble(password); }

inline std::string ReadBytes(const wxString& path) {
    std::ifstream in(path.fn_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const wxString& path, const std::string& bytes) {
    std::ofstream out(path.fn_str(), std::ios::binary);
    out << bytes;
}

inline const std::vector<Ch> kThree = {
    {"Ann", "", "Lee", "Annie", "30", "", "", "", "Dragon Tale", "", "", "", "", ""},
    {"Bo", "", "Smith", "n/a", "41", "", "", "", "Sea Song", "", "", "", "", "line one\r\nline two"},
    {"Smita", "", "Rao", "Smiley", "22", "", "", "", "dragon tale", "", "", "", "", ""},
};

// ---------------------------------------------------------------------------

class ViewTest : public MainWindowTest {
protected:
    template <class T>
    T* Ctrl(int id) {
        wxWindow* w = View().FindWindow(id);
        EXPECT_NE(w, nullptr) << "no control " << id;
        return wxDynamicCast(w, T);
    }
    wxTextCtrl* Field(int id) { return Ctrl<wxTextCtrl>(id); }
    wxButton* Button(int id) { return Ctrl<wxButton>(id); }
    CharacterListBox* List() { return View().GetCharacterList(); }
    wxListBox* SearchBy() { return Ctrl<wxListBox>(IDC_SEARCH_BY); }

    // Presses a button as a user can: only when it is shown and enabled.
    void Click(int id) {
        wxButton* b = Button(id);
        ASSERT_TRUE(b->IsShown() && b->IsEnabled()) << "button " << id << " cannot be pressed";
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(b);
        b->HandleWindowEvent(event);
    }

    // Typing: the text arrives one character, and one change event, at a time.
    void Type(int id, const wxString& text) {
        wxTextCtrl* t = Field(id);
        ASSERT_TRUE(t->IsEditable()) << "field " << id << " is read-only";
        for (wxUniChar c : text) t->AppendText(wxString(c));
    }
    void Backspace(int id) {
        wxTextCtrl* t = Field(id);
        t->Remove(t->GetLastPosition() - 1, t->GetLastPosition());
    }
    void EraseAll(int id) {
        while (!Field(id)->IsEmpty()) Backspace(id);
    }

    void SelectLine(int line) {
        List()->SetSelection(line);
        wxCommandEvent event(wxEVT_LISTBOX, IDC_CHARACTER_LIST);
        event.SetEventObject(List());
        event.SetInt(line);
        List()->HandleWindowEvent(event);
    }
    void ChooseSearchBy(int mode) {
        SearchBy()->SetSelection(mode);
        wxCommandEvent event(wxEVT_LISTBOX, IDC_SEARCH_BY);
        event.SetEventObject(SearchBy());
        event.SetInt(mode);
        SearchBy()->HandleWindowEvent(event);
    }

    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (size_t i = 0; i < List()->LineCount(); ++i) lines.push_back(List()->GetLine(i).text);
        return lines;
    }
    std::string SelectedLine() {
        const int sel = List()->GetSelection();
        return sel == wxNOT_FOUND ? std::string("<none>") : List()->GetLine(sel).text;
    }
    wxString Count() { return Ctrl<wxStaticText>(IDC_COUNT)->GetLabel(); }
    wxString Caption() { return Frame().GetTitle(); }
    static wxString CaptionOf(const wxString& title) { return title + " - " + txt::kWindowTitle; }

    // Opens `name` in the temp folder, written with `bytes`, through the menu.
    void OpenFile(const wxString& name, const std::string& bytes) {
        WriteBytes(TempFile(name), bytes);
        wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_OPEN), wxExpectModal<wxFileDialog>(TempFile(name)));
    }

    bool FieldsEditable() {
        for (int id : {IDC_FIRST_NAME, IDC_LAST_NAME, IDC_NOTES}) {
            if (!Field(id)->IsEditable()) return false;
        }
        return true;
    }
};

using Msg = ExpectDialog<wxMessageDialog>;

// A message box that must show `text`, answered with `answer`.
inline Msg ExpectMessage(const wxString& text, const wxString& caption, int answer = wxID_OK) {
    return Msg(
        [text, caption](wxMessageDialog& box) {
            EXPECT_EQ(box.GetMessage(), text);
            EXPECT_EQ(box.GetCaption(), caption);
        },
        answer);
}

}  // namespace viewtest
