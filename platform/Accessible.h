#pragma once
#include <cstddef>

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;

// Names a control for screen readers. On GTK a window's name does not reach
// the accessibility tree, and a text box without one is given whatever label
// GTK guesses from the order of creation.
void SetAccessibleName(wxWindow* window, const wxString& name);

// What a list the program draws itself tells screen readers about its rows.
class AccessibleRows {
public:
    virtual size_t AccessibleRowCount() const = 0;
    virtual wxString AccessibleRowText(size_t row) const = 0;
    // wxNOT_FOUND when nothing is selected.
    virtual int AccessibleSelection() const = 0;
    // Selects as the user would, with the same notification.
    virtual void AccessibleSelect(int row) = 0;
    // In screen coordinates; empty when the row is scrolled out of view.
    virtual wxRect AccessibleRowScreenRect(size_t row) const = 0;

protected:
    ~AccessibleRows() = default;
};

// Shows a custom-drawn list to screen readers as a list box: its rows as
// items, which one is selected, and every change of selection and focus.
// Items are made only when a reader asks for them (or one gets selected),
// and only a bounded number are kept.
class AccessibleList {
public:
    AccessibleList(wxWindow* window, AccessibleRows& rows);
    ~AccessibleList();
    AccessibleList(const AccessibleList&) = delete;
    AccessibleList& operator=(const AccessibleList&) = delete;

    // Every row may have changed: the items handed out so far are gone.
    void RowsChanged();
    // Announces the selection when it differs from the last one announced.
    void SelectionChanged();
    void FocusChanged(bool focused);

    struct Data;

private:
    Data* m_data = nullptr;
};
