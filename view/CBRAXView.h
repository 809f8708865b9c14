#pragma once
#include <wx/panel.h>

class CBRAXDoc;

// The main form: fields, character list, search and every menu command.
// Holds no character data; works on the document's roster.
class CBRAXView : public wxPanel {
public:
    CBRAXView(wxWindow* parent, CBRAXDoc* doc);

    // The first update, after the document is new or a file was opened.
    void OnInitialUpdate();
    // Opens a roster file: `name` is the file name, `path` the full path.
    void OpenRosterFile(const wxString& name, const wxString& path);
    void SetEditButtons(bool locked);

    CBRAXDoc* GetDocument() const { return m_doc; }

private:
    CBRAXDoc* m_doc;
};
