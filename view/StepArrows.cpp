/*
 * Draws the control as two stacked push buttons, the upper stepping by -1 and the lower by +1,
 * each with a triangle pointing its way. A left press records its arrow in m_pressed and captures
 * the mouse. The release calls the step callback only if it lands on that same arrow and that
 * direction can step. Motion tracks the hovered arrow for highlighting, and SetCanStep disables an
 * arrow for both drawing and clicking.
 */
#include "StepArrows.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

StepArrows::StepArrows(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       std::function<void(int step)> step)
    : wxControl(parent, id, pos, size, wxBORDER_NONE), m_step(std::move(step)) {
    // OnPaint clears and draws every pixel itself, so no background erase is needed.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &StepArrows::OnPaint, this);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_LEAVE_WINDOW})
        Bind(type, &StepArrows::OnMouse, this);
    // Losing the capture mid-press drops the press, so no step follows.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_pressed = 0;
        Refresh();
    });
}

void StepArrows::SetCanStep(bool up, bool down) {
    if (up == m_canUp && down == m_canDown) return;
    m_canUp = up;
    m_canDown = down;
    Refresh();
}

wxSize StepArrows::DoGetBestSize() const { return FromDIP(wxSize(16, 20)); }

wxRect StepArrows::HalfRect(int arrow) const {
    const wxSize size = GetClientSize();
    // For a height of 21 the upper half is 10 pixels and the lower 11.
    const int upper = size.y / 2;
    return arrow < 0 ? wxRect(0, 0, size.x, upper) : wxRect(0, upper, size.x, size.y - upper);
}

int StepArrows::ArrowAt(const wxPoint& point) const {
    // While the mouse is captured, events can come from outside the control; those point at no
    // arrow.
    if (!GetClientRect().Contains(point)) return 0;
    return HalfRect(-1).Contains(point) ? -1 : 1;
}

void StepArrows::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    for (int arrow : {-1, 1}) {
        const wxRect half = HalfRect(arrow);
        const bool enabled = IsEnabled() && (arrow < 0 ? m_canUp : m_canDown);
        int flags = enabled ? 0 : static_cast<int>(wxCONTROL_DISABLED);
        if (enabled && m_pressed == arrow) flags |= wxCONTROL_PRESSED;
        if (enabled && m_hover == arrow) flags |= wxCONTROL_CURRENT;
        wxRendererNative::Get().DrawPushButton(this, dc, half, flags);
        // A triangle in the theme's button text colour, pointing the way it steps.
        const wxColour ink = wxSystemSettings::GetColour(enabled ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT);
        dc.SetPen(wxPen(ink));
        dc.SetBrush(wxBrush(ink));
        // For a half 16 pixels wide, w is 7 and h is 3; the minimums keep a tiny control's
        // triangle visible.
        const int w = std::max(half.width / 2 - 1, 3), h = std::max(w / 2, 2);
        const wxPoint c = half.GetPosition() + wxPoint(half.width / 2, half.height / 2);
        wxPoint triangle[3];
        if (arrow < 0) {
            triangle[0] = wxPoint(c.x - w / 2, c.y + h / 2);
            triangle[1] = wxPoint(c.x + w / 2, c.y + h / 2);
            triangle[2] = wxPoint(c.x, c.y - h / 2 - 1);
        } else {
            triangle[0] = wxPoint(c.x - w / 2, c.y - h / 2);
            triangle[1] = wxPoint(c.x + w / 2, c.y - h / 2);
            triangle[2] = wxPoint(c.x, c.y + h / 2 + 1);
        }
        dc.DrawPolygon(3, triangle);
    }
}

void StepArrows::OnMouse(wxMouseEvent& event) {
    const int at = ArrowAt(event.GetPosition());
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        // A double click is handled as a press, so a quick second click steps again.
        m_pressed = at;
        if (!HasCapture()) CaptureMouse();
    } else if (type == wxEVT_LEFT_UP) {
        if (HasCapture()) ReleaseMouse();
        const int released = m_pressed;
        m_pressed = 0;
        Refresh();
        // A press counts where it began and ended on the same arrow.
        if (released != 0 && released == at && (released < 0 ? m_canUp : m_canDown) && m_step) m_step(released);
        return;
    }
    m_hover = type == wxEVT_LEAVE_WINDOW ? 0 : at;
    Refresh();
}
