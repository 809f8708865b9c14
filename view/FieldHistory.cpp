/*
 * Tracks one field's undo and redo as steps that each say what text at a position became what.
 * Record compares the text it last knew with the new one and either grows the open last step
 * through Extend or pushes a new step, whose kind from KindOf decides whether later changes may
 * join it. Undo and Redo apply a step only where the field still holds its expected text, move it
 * between the two stacks and close grouping.
 */
#include "FieldHistory.h"

void FieldHistory::Reset(const wxString& text) {
    m_text = text;
    Drop();
}

void FieldHistory::Drop() {
    m_undo.clear();
    m_redo.clear();
    m_open = false;
    m_inCommand = false;
}

// The changed part is what lies between the longest common start and end.
FieldHistory::Step FieldHistory::Compare(const wxString& before, const wxString& after) {
    // The changed part lies between the common start and end; for "abc" to "abXc" p is 2 and s is
    // 1, so the step removes "" and inserts "X" at 2.
    const size_t n = before.length(), m = after.length();
    size_t p = 0;
    while (p < n && p < m && before[p] == after[p]) ++p;
    // The end is capped at what the start left over, so the two never overlap: "aa" to "aaa" gives
    // p 2, s 0, and "a" inserted at 2.
    size_t s = 0;
    while (s < n - p && s < m - p && before[n - 1 - s] == after[m - 1 - s]) ++s;
    Step change{p, before.substr(p, n - p - s), after.substr(p, m - p - s), Kind::Closed};
    change.kind = KindOf(change);
    return change;
}

FieldHistory::Kind FieldHistory::KindOf(const Step& change) {
    // One character typed, also over a selection.
    if (change.inserted.length() == 1) return Kind::Typing;
    // Replacing is several characters removed with nothing put in; more than one character
    // inserted (a paste) falls through to Closed.
    if (change.inserted.empty()) return change.removed.length() == 1 ? Kind::Deleting : Kind::Replacing;
    return Kind::Closed;
}

// The change is tried where the step stopped, rather than where comparing
// the texts puts it: a letter typed into a run of equal letters could have
// gone anywhere in the run.
bool FieldHistory::Extend(Step& step, const wxString& before, const wxString& after) {
    // `after` is `before` without the character at `at`.
    auto removedAt = [&](size_t at) {
        return at < before.length() && after.compare(0, at, before, 0, at) == 0 &&
               after.compare(at, wxString::npos, before, at + 1, wxString::npos) == 0;
    };
    switch (step.kind) {
        case Kind::Typing:
        case Kind::Replacing: {
            // Typing stopped at `end`; a Replacing step inserted nothing, so its end is its
            // position and typing over a removed selection joins the same step.
            const size_t end = step.pos + step.inserted.length();
            if (after.length() != before.length() + 1 || end > before.length()) return false;
            if (after.compare(0, end, before, 0, end) != 0 ||
                after.compare(end + 1, wxString::npos, before, end, wxString::npos) != 0)
                return false;
            // For pos 3 with "ab" typed, "xyzab" becoming "xyzabc" makes the step's inserted text
            // "abc".
            step.inserted += after[end];
            step.kind = Kind::Typing;
            return true;
        }
        case Kind::Deleting:
            if (after.length() + 1 != before.length()) return false;
            if (removedAt(step.pos)) {  // Delete
                step.removed += before[step.pos];
                return true;
            }
            // Backspace removes the character before the step, so it goes in front and the
            // position moves back: pos 5 with "x" removed becomes pos 4 with "yx".
            if (step.pos > 0 && removedAt(step.pos - 1)) {  // Backspace
                step.removed = wxString(before[step.pos - 1]) + step.removed;
                --step.pos;
                return true;
            }
            return false;
        case Kind::Closed:
            return false;
    }
    return false;
}

void FieldHistory::Push(Step step) {
    m_undo.push_back(std::move(step));
    // Past kMaxSteps the oldest step is lost, so Undo can reach back at most that far.
    if (m_undo.size() > kMaxSteps) m_undo.erase(m_undo.begin());
}

void FieldHistory::Record(const wxString& now) {
    // Changes the control reports during a command are skipped, so EndCommand compares across the
    // whole command.
    if (m_inCommand || now == m_text) return;
    m_redo.clear();
    // Only an open last step may grow; Undo, Redo and commands close it, so the next change starts
    // a new step.
    if (m_open && !m_undo.empty() && Extend(m_undo.back(), m_text, now)) {
        m_text = now;
        return;
    }
    const Step change = Compare(m_text, now);
    m_text = now;
    Push(change);
    m_open = change.kind != Kind::Closed;
}

void FieldHistory::BeginCommand() {
    m_open = false;
    m_inCommand = true;
}

void FieldHistory::EndCommand(const wxString& now) {
    m_inCommand = false;
    m_open = false;
    // A command that changed nothing adds no step and leaves the redo stack as it was.
    if (now == m_text) return;
    Step change = Compare(m_text, now);
    change.kind = Kind::Closed;
    m_text = now;
    m_redo.clear();
    Push(std::move(change));
}

std::optional<FieldHistory::Change> FieldHistory::Undo() {
    if (m_undo.empty()) return std::nullopt;
    const Step step = m_undo.back();
    // The step's inserted text must still be at its position; otherwise the field changed behind
    // the history's back.
    if (m_text.length() < step.pos + step.inserted.length() ||
        m_text.compare(step.pos, step.inserted.length(), step.inserted) != 0) {
        Drop();
        return std::nullopt;
    }
    m_undo.pop_back();
    m_text = m_text.substr(0, step.pos) + step.removed + m_text.substr(step.pos + step.inserted.length());
    m_redo.push_back(step);
    m_open = false;
    const long from = static_cast<long>(step.pos);
    // The selection covers the text brought back: removed "cd" at 2 selects 2 to 4.
    return Change{m_text, from, from + static_cast<long>(step.removed.length())};
}

std::optional<FieldHistory::Change> FieldHistory::Redo() {
    if (m_redo.empty()) return std::nullopt;
    const Step step = m_redo.back();
    if (m_text.length() < step.pos + step.removed.length() ||
        m_text.compare(step.pos, step.removed.length(), step.removed) != 0) {
        Drop();
        return std::nullopt;
    }
    m_redo.pop_back();
    m_text = m_text.substr(0, step.pos) + step.inserted + m_text.substr(step.pos + step.removed.length());
    m_undo.push_back(step);
    m_open = false;
    const long caret = static_cast<long>(step.pos + step.inserted.length());
    return Change{m_text, caret, caret};
}
