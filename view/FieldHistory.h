#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include <wx/string.h>

// The Undo and Redo history of one text field. GTK's text controls keep
// none, so the form records each change the user makes to a field from the
// field's text before and after it, and groups the changes into steps the
// way desktop editors do: a run of typing, a run of Backspace or Delete, a
// paste and a cut each undo as one step.
//
// The history knows nothing of the control. The form tells it every text the
// user made (Record), every text the program put into the field (Reset, which
// forgets the history), and applies the Change that Undo and Redo return.
class FieldHistory {
public:
    // What the field holds after an Undo or Redo, and what to select: the
    // text an Undo brought back, or the caret where a Redo's text ends.
    struct Change {
        wxString text;
        long selectFrom;
        long selectTo;
    };

    // Steps kept per field; the oldest go first.
    static constexpr size_t kMaxSteps = 1000;

    // Forgets every step: the field now holds `text`, put there by the
    // program.
    void Reset(const wxString& text);
    // The user changed the field's text to `now`.
    void Record(const wxString& now);

    // A command that edits the field as one step (Cut, Paste): the changes
    // between Begin and End are one step, whatever the control reports on the
    // way.
    void BeginCommand();
    void EndCommand(const wxString& now);

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // Nothing when there is nothing to undo (or redo), or the field no longer
    // holds what the history knows (then the history is dropped).
    std::optional<Change> Undo();
    std::optional<Change> Redo();

    const wxString& Text() const { return m_text; }

private:
    enum class Kind {
        Typing,     // one character at a time; goes on where it stopped
        Deleting,   // Backspace or Delete, one character at a time
        Replacing,  // a selection removed; typing may follow in the same step
        Closed,     // a paste or anything else: nothing joins it
    };
    // Text `removed` at `pos` became `inserted`.
    struct Step {
        size_t pos;
        wxString removed;
        wxString inserted;
        Kind kind;
    };

    static Step Compare(const wxString& before, const wxString& after);
    static Kind KindOf(const Step& change);
    // Joins the change from `before` to `after` to the open step `step`
    // where it goes on where the step stopped: one more character typed at
    // its end, or one more deleted at its place.
    static bool Extend(Step& step, const wxString& before, const wxString& after);
    void Push(Step step);
    void Drop();

    wxString m_text;           // what the field holds, as far as the history knows
    std::vector<Step> m_undo;  // oldest first
    std::vector<Step> m_redo;  // the step to redo next last
    bool m_open = false;       // the last undo step may still grow
    bool m_inCommand = false;
};
