#pragma once
#include <wx/frame.h>

class CBRAXDoc;
class CBRAXView;
class wxStatusBar;
class wxToolBar;

// The main window: menu, accelerators, toolbar, status bar and the form.
class CMainFrame : public wxFrame {
public:
    explicit CMainFrame(CBRAXDoc* doc);
    CBRAXView* GetView() const { return m_view; }

protected:
    // Menu commands reach the form's event table first.
    bool TryBefore(wxEvent& event) override;

private:
    void OnIdleIndicators(wxIdleEvent& event);

    CBRAXDoc* m_doc;
    CBRAXView* m_view = nullptr;
    wxStatusBar* m_statusBar = nullptr;
    wxToolBar* m_toolBar = nullptr;
    wxDECLARE_EVENT_TABLE();
};
