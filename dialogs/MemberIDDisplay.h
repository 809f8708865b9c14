#pragma once
#include <string>
#include <vector>

#include "TvkrDialog.h"

class wxListBox;

// Lists every character with its ID. The owner fills m_lines (Windows-1252
// bytes, one per character); the list shows them sorted as a list box sorts
// (case and apostrophes do not count), whatever their order in m_lines, with
// the first line selected. OK is the only button.
class MemberIDDisplay : public TvkrDialog {
public:
    explicit MemberIDDisplay(wxWindow* parent = nullptr);

    std::vector<std::string> m_lines;

protected:
    void InitControls() override;

private:
    wxListBox* m_list;  // IDC_MEMBER_LIST

    wxDECLARE_CLASS(MemberIDDisplay);
};
