#pragma once
#include <string>
#include <vector>

#include "TvkrDialog.h"

class wxListBox;
class wxMouseEvent;

// The story chooser. The owner fills m_storyNames, runs the dialog and, on
// wxID_OK, reads the result:
//  - one story chosen: m_chosen is its name, m_multiple is false;
//  - otherwise (none, or several): m_multiple is true and m_chosen holds each
//    chosen name followed by "," in list order (empty when none was chosen).
// The list shows the names sorted as the character list is, whatever their
// order in m_storyNames. All strings are Windows-1252 bytes.
class documentedStories : public TvkrDialog {
public:
    explicit documentedStories(wxWindow* parent = nullptr);

    std::vector<std::string> m_storyNames;
    std::string m_chosen;
    bool m_multiple = false;

    // The name shown on line `line` of the list, as bytes.
    const std::string& NameAt(size_t line) const { return m_storyNames[m_lineToName[line]]; }

protected:
    void InitControls() override;
    void OnOK() override;

private:
    void OnListMouseDown(wxMouseEvent& event);
    void OnListDoubleClick(wxMouseEvent& event);

    wxListBox* m_storyList;
    std::vector<size_t> m_lineToName;  // list line -> index into m_storyNames

    wxDECLARE_CLASS(documentedStories);
};
