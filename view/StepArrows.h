#pragma once
#include <functional>

#include <wx/control.h>

// Two small arrow buttons, one above the other, beside a one-line list: they
// show that the list holds more entries and step through them. `step` is
// called with -1 for the upper arrow and +1 for the lower one.
class StepArrows : public wxControl {
public:
    StepArrows(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
               std::function<void(int step)> step);

    // Which arrows can step: each is drawn disabled at its end of the list.
    void SetCanStep(bool up, bool down);

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    int ArrowAt(const wxPoint& point) const;  // -1 upper, +1 lower
    wxRect HalfRect(int arrow) const;

    std::function<void(int step)> m_step;
    bool m_canUp = true;
    bool m_canDown = true;
    int m_pressed = 0;  // the arrow held down, 0 for none
    int m_hover = 0;
};
