#pragma once
#include <functional>

#include <wx/string.h>

// The desktop's clipboard, for the Edit commands. Another program may own it,
// and asking that program what it holds means waiting for its answer, so
// whether the clipboard holds text is asked in the background and kept.

// Whether the clipboard held text when it was last asked (or when this
// program last put text there).
bool ClipboardHasText();
// Asks again in the background; `onChange` (see SetClipboardWatcher) runs
// when the answer differs from what was known.
void RefreshClipboardState();
// Called when the known answer changes, so that menus can follow.
void SetClipboardWatcher(std::function<void()> onChange);

// The clipboard's plain text, without any formatting; empty when it holds
// none. Waits for the owner's answer.
wxString ClipboardText();
// Puts plain text on the clipboard; false when the clipboard cannot be used.
bool SetClipboardText(const wxString& text);
