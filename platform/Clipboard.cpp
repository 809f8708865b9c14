#include "Clipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/event.h>

namespace {

// Receives the background answers and keeps what they said. One question is
// out at a time; one asked meanwhile goes out when the answer comes. An
// answer to a question asked before this program itself put text on the
// clipboard (or read it) is out of date and dropped.
class ClipboardState : public wxEvtHandler {
public:
    ClipboardState() { Bind(wxEVT_CLIPBOARD_CHANGED, &ClipboardState::OnAnswer, this); }

    void Ask() {
        if (m_asking) {
            m_askAgain = true;
            return;
        }
        m_asking = wxTheClipboard->IsSupportedAsync(this);
        m_outdated = false;
    }
    void Know(bool hasText) {
        m_outdated = m_asking;
        Set(hasText);
    }

    bool m_hasText = false;
    std::function<void()> m_onChange;

private:
    void Set(bool hasText) {
        if (hasText == m_hasText) return;
        m_hasText = hasText;
        if (m_onChange) m_onChange();
    }
    void OnAnswer(wxClipboardEvent& event) {
        m_asking = false;
        if (!m_outdated) Set(event.SupportsFormat(wxDF_UNICODETEXT) || event.SupportsFormat(wxDF_TEXT));
        if (m_askAgain) {
            m_askAgain = false;
            Ask();
        }
    }

    bool m_asking = false;
    bool m_askAgain = false;
    bool m_outdated = false;
};

ClipboardState& State() {
    static ClipboardState* state = new ClipboardState;  // lives as long as the toolkit
    return *state;
}

}  // namespace

bool ClipboardHasText() { return State().m_hasText; }

void RefreshClipboardState() { State().Ask(); }

void SetClipboardWatcher(std::function<void()> onChange) { State().m_onChange = std::move(onChange); }

wxString ClipboardText() {
    wxClipboardLocker lock;
    if (!lock) return wxString();
    wxTextDataObject text;
    const bool has = wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(text);
    State().Know(has);
    return has ? text.GetText() : wxString();
}

bool SetClipboardText(const wxString& text) {
    wxClipboardLocker lock;
    if (!lock || !wxTheClipboard->SetData(new wxTextDataObject(text))) return false;
    State().Know(true);
    return true;
}
