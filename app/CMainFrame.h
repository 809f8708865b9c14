#pragma once
#include <memory>
#include <vector>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/recguard.h>

#include "view/FormHost.h"

class CBRAXDoc;
class CBRAXView;
class wxDisplayChangedEvent;
class wxScrolledWindow;
class wxStatusBar;
class wxToolBar;

// The main window: menu, accelerators, toolbar, status bar and the form.
class CMainFrame : public wxFrame, public FormHost {
public:
    explicit CMainFrame(CBRAXDoc* doc);
    ~CMainFrame() override;
    CBRAXView* GetView() const { return m_view; }

    // Sizes the frame so that its client area holds the whole form, as far
    // as the screen allows, then gives it the size and place it had when the
    // program last ended, brought onto the screen where it no longer fits.
    void FitToView();
    // The window that scrolls the form where the frame is smaller than it.
    wxScrolledWindow* GetFormScroller() const { return m_scroller; }
    // Shows the recent-file list in the File menu.
    void RefreshRecentFiles();
    // Gives the window a fresh copy of the main menu.
    void ResetMenuBar() override;
    // The recent-file list.
    void RememberFile(const wxString& path) override;
    void ForgetFile(const wxString& path) override;
    // The message pane of the status bar.
    void ShowStatus(const wxString& text) override;
    // Shows "CAP", "NUM" and "SCRL" while the lock is on, nothing while off.
    void UpdateIndicators();

    // Status bar panes, in order.
    enum Pane { kPaneMessage, kPaneCaps, kPaneNum, kPaneScroll, kPaneCount };

protected:
    // Menu commands reach the form's event table first.
    bool TryBefore(wxEvent& event) override;
    // A status bar whose text is drawn with the rest of the window.
    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id, const wxString& name) override;

private:
    void CreateMenuAndAccelerators();
    void CreateStatusBarPanes();
    bool ShouldRouteToView(const wxEvent& event) const;
    void OnIdleIndicators(wxIdleEvent& event);
    void OnKeyIndicators(wxKeyEvent& event);
    void OnAppExit(wxCommandEvent& event);
    void CreateToolBarTools();
    void OnRecentFile(wxCommandEvent& event);
    void RememberPlacement();
    wxRect ScreenArea() const;
    void FitMinSizeToScreen();
    void KeepOnScreen();
    void OnDisplayChanged(wxDisplayChangedEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    CBRAXDoc* m_doc;
    CBRAXView* m_view = nullptr;
    wxScrolledWindow* m_scroller = nullptr;  // holds m_view
    wxSize m_minFrameSize;                   // the frame around the least form
    wxStatusBar* m_statusBar = nullptr;
    wxToolBar* m_toolBar = nullptr;
    wxMenuItem* m_recentSeparator = nullptr;  // below the recent files
    wxRecursionGuardFlag m_routingToView = 0;
    std::vector<std::unique_ptr<wxMenuBar>> m_retiredMenuBars;  // replaced by ResetMenuBar
    wxDECLARE_EVENT_TABLE();
};
