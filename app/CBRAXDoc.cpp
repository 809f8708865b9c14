/*
 * Converts the form model's file-system-byte title to and from wx strings, and copies it into the
 * attached frame's caption whenever the model reports a change.
 */
#include "CBRAXDoc.h"

#include <wx/frame.h>

#include "Texts.h"
#include "platform/Cp1252.h"

void CBRAXDoc::SetTitle(const wxString& title) { FormModel::SetTitle(ToFsPath(title)); }

wxString CBRAXDoc::GetTitle() const { return FromFsPath(Title()); }

void CBRAXDoc::AttachFrame(wxFrame* frame) { m_frame = frame; }

void CBRAXDoc::TitleChanged() {
    // The frame detaches itself when destroyed, so a change made without a window updates nothing.
    if (!m_frame) return;
    const wxString title = GetTitle();
    const wxString caption =
        title.empty() ? wxString(txt::kWindowTitle) : title + txt::kCaptionSeparator + txt::kWindowTitle;
    m_frame->SetTitle(caption);
}
