#pragma once
// wxExpectModal<> for the program's own dialogs, for use in wxTEST_DIALOG:
//
//   wxTEST_DIALOG(View().OnLockFile(), wxExpectModal<CTovikLockPack>("secret"));
//
// Under the test hook ShowModal() returns at once without showing anything.
// Each expectation below then does what the user would: it lets the dialog
// fill its controls from its members, changes the controls (selects lines,
// types, checks boxes), and presses the dialog's real OK or Cancel button,
// so the dialog's own OK logic runs. ShowModal() returns the code the dialog
// ended with.
//
// If OK leaves the dialog open (the dialog refused the input), that is a test
// failure and the expectation presses Cancel, unless the expectation was
// marked StaysOpen(): then staying open is what the test wants, and OK
// closing the dialog is the failure. Any message box the dialog shows on the
// way must be expected after it:
//
//   wxTEST_DIALOG(rc = lock.ShowModal(),
//                 wxExpectModal<CTovikLockPack>(L"\u0436").StaysOpen(),
//                 wxExpectModal<wxMessageDialog>(wxOK));
//
// Every expectation also offers Seen(&out), which records what the dialog
// showed when it opened, before anything was changed.
//
// Story names are Windows-1252 bytes, as in the roster. Typed text is a
// wxString, as a user types it; write non-ASCII text as L"..." literals.
#include <array>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "GuiTestSupport.h"
#include "dialogs/AuthorID.h"
#include "dialogs/CTovikLockPack.h"
#include "dialogs/ExportingOptions.h"
#include "dialogs/ImportPreview.h"
#include "dialogs/MemberIDDisplay.h"
#include "dialogs/UnlockPassword.h"
#include "dialogs/documentedStories.h"
#include "platform/Cp1252.h"
#include "resource.h"

// The part all the expectations share: initialise, fill, press, and judge
// whether the dialog closed.
template <class T>
class TvkrExpectation : public wxExpectModalBase<T> {
public:
    // OK is expected to leave the dialog open; Cancel is pressed afterwards.
    wxExpectModal<T> StaysOpen() const {
        wxExpectModal<T> copy(*static_cast<const wxExpectModal<T>*>(this));
        static_cast<TvkrExpectation&>(copy).m_staysOpen = true;
        return copy;
    }

    // Presses the button `id` of `dialog` by its command event. Returns the
    // code the dialog ended with, or wxID_NONE when it is still open.
    static int Press(wxDialog& dialog, int id) {
        auto* button = wxDynamicCast(dialog.FindWindow(id), wxButton);
        if (!button) {
            ADD_FAILURE() << "The dialog has no button " << id;
            return wxID_CANCEL;
        }
        dialog.SetReturnCode(wxID_NONE);
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
        return dialog.GetReturnCode();
    }

protected:
    explicit TvkrExpectation(int button) : m_button(button) {}

    // Records what the dialog shows, then changes its controls.
    virtual void Fill(T& dialog) const = 0;

    int OnInvoked(T* dialog) const override {
        dialog->InitDialog();  // what showing the dialog would have done
        Fill(*dialog);
        const int result = Press(*dialog, m_button);
        if (m_button != wxID_OK) return result;
        if (m_staysOpen) {
            EXPECT_EQ(result, wxID_NONE) << "OK closed the dialog; it should have stayed open";
        } else if (result == wxID_NONE) {
            ADD_FAILURE() << "OK left the dialog \"" << dialog->GetTitle().utf8_str() << "\" open";
        }
        return result == wxID_NONE ? Press(*dialog, wxID_CANCEL) : result;
    }

private:
    int m_button;
    bool m_staysOpen = false;
};

// The story chooser. Lines are chosen by the final selection they should
// have, however many clicks that takes.
template <>
class wxExpectModal<documentedStories> : public TvkrExpectation<documentedStories> {
public:
    // Presses `button` with the list as it opens (its first line selected).
    explicit wxExpectModal(int button = wxID_OK) : TvkrExpectation(button) {}

    // Leaves exactly the stories named (Windows-1252 bytes) selected, none
    // for an empty list, then presses `button`. A name that is not in the
    // list fails the test.
    static wxExpectModal Selecting(std::vector<std::string> names, int button = wxID_OK) {
        wxExpectModal e(button);
        e.m_select = true;
        e.m_names = std::move(names);
        return e;
    }
    // The same by line numbers of the sorted list, counted from 0.
    static wxExpectModal SelectingLines(std::vector<int> lines, int button = wxID_OK) {
        wxExpectModal e(button);
        e.m_select = true;
        e.m_lines = std::move(lines);
        return e;
    }

    // Records the lines the list showed, in list order, as Windows-1252.
    wxExpectModal Seen(std::vector<std::string>* lines) const {
        wxExpectModal e(*this);
        e.m_seen = lines;
        return e;
    }

protected:
    void Fill(documentedStories& dialog) const override {
        auto* list = wxDynamicCast(dialog.FindWindow(IDC_STORY_LIST), wxListBox);
        ASSERT_NE(list, nullptr);
        if (m_seen) {
            m_seen->clear();
            for (unsigned i = 0; i < list->GetCount(); ++i) {
                std::string bytes;
                EXPECT_TRUE(ToCp1252(list->GetString(i), bytes));
                m_seen->push_back(bytes);
            }
        }
        if (!m_select) return;
        std::vector<int> lines = m_lines;
        for (const std::string& name : m_names) lines.push_back(LineOf(dialog, list->GetCount(), name));
        list->DeselectAll();
        for (int line : lines) {
            if (line >= 0 && line < static_cast<int>(list->GetCount())) list->SetSelection(line);
            else ADD_FAILURE() << "The story list has no line " << line;
        }
    }

private:
    static int LineOf(const documentedStories& dialog, unsigned count, const std::string& name) {
        for (unsigned i = 0; i < count; ++i)
            if (dialog.NameAt(i) == name) return static_cast<int>(i);
        ADD_FAILURE() << "The story list does not offer \"" << name << "\"";
        return -1;
    }

    bool m_select = false;
    std::vector<std::string> m_names;
    std::vector<int> m_lines;
    std::vector<std::string>* m_seen = nullptr;
};

// The two one-line dialogs: CTovikLockPack and UnlockPassword.
template <class T>
class PasswordExpectation : public TvkrExpectation<T> {
public:
    // Records the text the edit showed when the dialog opened.
    wxExpectModal<T> Seen(wxString* text) const {
        wxExpectModal<T> e(*static_cast<const wxExpectModal<T>*>(this));
        static_cast<PasswordExpectation&>(e).m_seen = text;
        return e;
    }

    // Presses `button` without touching the edit.
    explicit PasswordExpectation(int button = wxID_OK) : TvkrExpectation<T>(button), m_type(false) {}
    // Replaces the edit's text with `typed`, then presses `button`.
    explicit PasswordExpectation(const wxString& typed, int button = wxID_OK)
        : TvkrExpectation<T>(button), m_type(true), m_typed(typed) {}

protected:

    void Fill(T& dialog) const override {
        auto* edit = wxDynamicCast(dialog.FindWindow(IDC_PASSWORD_EDIT), wxTextCtrl);
        ASSERT_NE(edit, nullptr);
        if (m_seen) *m_seen = edit->GetValue();
        if (m_type) edit->SetValue(m_typed);
    }

private:
    bool m_type;
    wxString m_typed;
    wxString* m_seen = nullptr;
};

template <>
class wxExpectModal<CTovikLockPack> : public PasswordExpectation<CTovikLockPack> {
public:
    using PasswordExpectation::PasswordExpectation;
};

template <>
class wxExpectModal<UnlockPassword> : public PasswordExpectation<UnlockPassword> {
public:
    using PasswordExpectation::PasswordExpectation;
};

template <>
class wxExpectModal<ExportingOptions> : public TvkrExpectation<ExportingOptions> {
public:
    using Checks = std::array<bool, ExportingOptions::kFieldCount>;

    // Presses `button` ("Export" is wxID_OK) with the boxes as they open.
    explicit wxExpectModal(int button = wxID_OK) : TvkrExpectation(button) {}
    // Sets box i (IDC_EXPORT_FIRST + i) to checks[i], then presses `button`.
    static wxExpectModal Checking(const Checks& checks, int button = wxID_OK) {
        wxExpectModal e(button);
        e.m_set = true;
        e.m_checks = checks;
        return e;
    }

    // Records the boxes' states when the dialog opened.
    wxExpectModal Seen(Checks* checks) const {
        wxExpectModal e(*this);
        e.m_seen = checks;
        return e;
    }
    // Sets "Only the characters listed" to `only` before the button is pressed.
    wxExpectModal OnlyListed(bool only) const {
        wxExpectModal e(*this);
        e.m_setOnly = true;
        e.m_only = only;
        return e;
    }
    // Records whether "Only the characters listed" was checked as it opened.
    wxExpectModal SeenOnlyListed(bool* only) const {
        wxExpectModal e(*this);
        e.m_seenOnly = only;
        return e;
    }

protected:
    void Fill(ExportingOptions& dialog) const override {
        for (size_t i = 0; i < m_checks.size(); ++i) {
            auto* box = wxDynamicCast(dialog.FindWindow(IDC_EXPORT_FIRST + static_cast<int>(i)), wxCheckBox);
            ASSERT_NE(box, nullptr) << "no check box for field " << i;
            if (m_seen) (*m_seen)[i] = box->GetValue();
            if (m_set) box->SetValue(m_checks[i]);
        }
        auto* only = wxDynamicCast(dialog.FindWindow(IDC_EXPORT_ONLY_LISTED), wxCheckBox);
        ASSERT_NE(only, nullptr);
        if (m_seenOnly) *m_seenOnly = only->GetValue();
        if (m_setOnly) only->SetValue(m_only);
    }

private:
    bool m_set = false;
    Checks m_checks{};
    Checks* m_seen = nullptr;
    bool m_setOnly = false;
    bool m_only = false;
    bool* m_seenOnly = nullptr;
};

// The import's preview: records what it shows, then presses `button` (OK
// is "Import"). Pressing a disabled OK fails the test.
template <>
class wxExpectModal<ImportPreview> : public TvkrExpectation<ImportPreview> {
public:
    struct Shown {
        wxString summary;
        wxString ignored;
        std::vector<wxString> refused;  // the list's lines, in order
        bool canAdd = false;            // OK can be pressed
    };

    explicit wxExpectModal(int button = wxID_OK) : TvkrExpectation(button), m_pressOk(button == wxID_OK) {}

    wxExpectModal Seen(Shown* shown) const {
        wxExpectModal e(*this);
        e.m_seen = shown;
        return e;
    }

protected:
    void Fill(ImportPreview& dialog) const override {
        auto* summary = wxDynamicCast(dialog.FindWindow(IDC_IMPORT_SUMMARY), wxStaticText);
        auto* ignored = wxDynamicCast(dialog.FindWindow(IDC_IMPORT_IGNORED), wxStaticText);
        auto* refused = wxDynamicCast(dialog.FindWindow(IDC_IMPORT_REFUSED), wxListBox);
        auto* ok = dialog.FindWindow(wxID_OK);
        ASSERT_TRUE(summary && ignored && refused && ok);
        if (m_pressOk) {
            EXPECT_TRUE(ok->IsEnabled()) << "Import cannot be pressed";
        }
        if (!m_seen) return;
        m_seen->summary = summary->GetLabel();
        // The label is wrapped to the dialog's width: compare it unwrapped.
        m_seen->ignored = ignored->GetLabel();
        m_seen->ignored.Replace("\n", " ");
        m_seen->refused.clear();
        for (unsigned i = 0; i < refused->GetCount(); ++i) m_seen->refused.push_back(refused->GetString(i));
        m_seen->canAdd = ok->IsEnabled();
    }

private:
    bool m_pressOk;
    Shown* m_seen = nullptr;
};

// The author ID dialog. Typing empties the name and types the new one letter
// by letter, each letter a change of its own, as a user types.
template <>
class wxExpectModal<AuthorID> : public TvkrExpectation<AuthorID> {
public:
    // Presses `button` without touching the name.
    explicit wxExpectModal(int button = wxID_OK) : TvkrExpectation(button) {}
    // Types `name` in place of the shown one, then presses `button`.
    explicit wxExpectModal(const wxString& name, int button = wxID_OK)
        : TvkrExpectation(button), m_type(true), m_typed(name) {}

    // Records the name and the ID the dialog showed when it opened.
    wxExpectModal Seen(wxString* name, wxString* id) const {
        wxExpectModal e(*this);
        e.m_seenName = name;
        e.m_seenId = id;
        return e;
    }
    // Records the ID field after the name was emptied and after each letter.
    wxExpectModal IdsWhileTyping(std::vector<wxString>* ids) const {
        wxExpectModal e(*this);
        e.m_ids = ids;
        return e;
    }

protected:
    void Fill(AuthorID& dialog) const override {
        auto* name = wxDynamicCast(dialog.FindWindow(IDC_AUTHOR_NAME), wxTextCtrl);
        auto* id = wxDynamicCast(dialog.FindWindow(IDC_AUTHOR_PREFIX), wxTextCtrl);
        ASSERT_TRUE(name && id);
        EXPECT_FALSE(id->IsEditable()) << "the ID is not for typing";
        if (m_seenName) *m_seenName = name->GetValue();
        if (m_seenId) *m_seenId = id->GetValue();
        if (!m_type) return;
        name->Clear();  // the user deletes the name
        if (m_ids) m_ids->assign(1, id->GetValue());
        for (wxUniChar c : m_typed) {
            name->AppendText(wxString(c));
            if (m_ids) m_ids->push_back(id->GetValue());
        }
    }

private:
    bool m_type = false;
    wxString m_typed;
    wxString* m_seenName = nullptr;
    wxString* m_seenId = nullptr;
    std::vector<wxString>* m_ids = nullptr;
};

// The member ID list: records what it shows and presses OK, its only button.
template <>
class wxExpectModal<MemberIDDisplay> : public TvkrExpectation<MemberIDDisplay> {
public:
    wxExpectModal() : TvkrExpectation(wxID_OK) {}

    // The lines in list order, and the line selected (wxNOT_FOUND for none).
    wxExpectModal Seen(std::vector<wxString>* lines, int* selected) const {
        wxExpectModal e(*this);
        e.m_lines = lines;
        e.m_selected = selected;
        return e;
    }

protected:
    void Fill(MemberIDDisplay& dialog) const override {
        auto* list = wxDynamicCast(dialog.FindWindow(IDC_MEMBER_LIST), wxListBox);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(dialog.FindWindow(wxID_CANCEL), nullptr) << "the list has OK only";
        if (m_lines) {
            m_lines->clear();
            for (unsigned i = 0; i < list->GetCount(); ++i) m_lines->push_back(list->GetString(i));
        }
        if (m_selected) *m_selected = list->GetSelection();
    }

private:
    std::vector<wxString>* m_lines = nullptr;
    int* m_selected = nullptr;
};

// The save dialog answered with a file type (its index in the dialog's
// list) and a name, as a user picks them: the type first, then the name.
class ExpectSaveAs : public wxExpectModalBase<wxFileDialog> {
public:
    ExpectSaveAs(int filter, const wxString& path) : m_filter(filter), m_path(path) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        dialog->SetFilterIndex(m_filter);
        dialog->SetPath(m_path);
        return wxID_OK;
    }

private:
    int m_filter;
    wxString m_path;
};
