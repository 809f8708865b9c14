/*
 * Checks spelling as the user types by loading gspell at run time and calling it through function
 * pointers looked up by name. If the library, any entry point, the dictionaries or a default
 * language is missing, the checker stays null, and the public calls that test Available return
 * early. Every call shares one lazily built State holding one checker, so a language set once
 * applies to every field. SetChecking attaches that checker to a field's GTK text view or entry,
 * Detach undoes that before the field is destroyed, and Underlined reads back the ranges drawn
 * underlined, from text tags or from Pango attributes. WordAt works on plain text on every
 * platform.
 */
#include "SpellCheck.h"

#include <cstdlib>

#include <wx/textctrl.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#include <gtk/gtk.h>
#endif

namespace spell {

namespace {

// Under GTK this is GLib's Unicode alphanumeric test on the code point; elsewhere it is wxIsalnum.
bool IsWordChar(wxUniChar c) {
#ifdef __WXGTK__
    return g_unichar_isalnum(static_cast<gunichar>(c.GetValue()));
#else
    return wxIsalnum(c);
#endif
}

// Joins the letters on either side into one word: "don't", "well-known".
bool IsJoiner(wxUniChar c) { return c == '\'' || c == 0x2019 || c == '-'; }

// A position is in a word if it holds a letter or digit, or a joiner with a word character on both
// sides. Positions outside the text are never in a word, and this stops WordAt's loops at the
// text's ends. In "don't" the apostrophe at 3 counts, because 'n' and 't' surround it; in "don'"
// it does not.
bool InWord(const wxString& text, long i) {
    const long n = static_cast<long>(text.length());
    if (i < 0 || i >= n) return false;
    if (IsWordChar(text[i])) return true;
    return IsJoiner(text[i]) && i > 0 && i + 1 < n && IsWordChar(text[i - 1]) && IsWordChar(text[i + 1]);
}

}  // namespace

// Example: in "hi there" with pos 2 (the space), InWord(2) is false, so pos becomes 1. From then
// walks back to 0 and to walks forward to 2, which gives [0, 2). With no word at pos or just
// before it, the result is false and from and to are left unchanged.
bool WordAt(const wxString& text, long pos, long& from, long& to) {
    if (!InWord(text, pos)) --pos;  // the caret just after a word
    if (!InWord(text, pos)) return false;
    from = to = pos;
    while (InWord(text, from - 1)) --from;
    while (InWord(text, to)) ++to;
    return true;
}

#ifndef __WXGTK__

// With no GTK there is nothing to load: spelling is never available, every word counts as correct
// and nothing is underlined.
bool Available() { return false; }
std::vector<Language> Languages() { return {}; }
wxString CurrentLanguage() { return wxString(); }
bool SetLanguage(const wxString&) { return false; }
void SetChecking(wxTextCtrl*, bool) {}
void Detach(wxTextCtrl*) {}
bool IsCorrect(const wxString&) { return true; }
std::vector<wxString> Suggestions(const wxString&, size_t) { return {}; }
void AddToDictionary(const wxString&) {}
void IgnoreAll(const wxString&) {}
std::vector<std::pair<long, long>> Underlined(wxTextCtrl*) { return {}; }

#else

namespace {

// This is loaded when TVKR_GSPELL_LIBRARY is unset or empty.
constexpr char kDefaultLibrary[] = "libgspell-1.so.2";

// gspell's objects, opaque here: its headers are not needed to build.
struct GspellLanguage;
struct GspellChecker;

// The entry points used, looked up by name.
struct Gspell {
    const GList* (*language_get_available)() = nullptr;
    const GspellLanguage* (*language_get_default)() = nullptr;
    const GspellLanguage* (*language_lookup)(const char* code) = nullptr;
    const char* (*language_get_code)(const GspellLanguage* language) = nullptr;
    const char* (*language_get_name)(const GspellLanguage* language) = nullptr;
    GspellChecker* (*checker_new)(const GspellLanguage* language) = nullptr;
    const GspellLanguage* (*checker_get_language)(GspellChecker* checker) = nullptr;
    void (*checker_set_language)(GspellChecker* checker, const GspellLanguage* language) = nullptr;
    gboolean (*checker_check_word)(GspellChecker* checker, const char* word, gssize length, GError** error) = nullptr;
    GSList* (*checker_get_suggestions)(GspellChecker* checker, const char* word, gssize length) = nullptr;
    void (*checker_add_word_to_personal)(GspellChecker* checker, const char* word, gssize length) = nullptr;
    void (*checker_add_word_to_session)(GspellChecker* checker, const char* word, gssize length) = nullptr;
    void* (*text_buffer_get_from_gtk_text_buffer)(GtkTextBuffer* buffer) = nullptr;
    void (*text_buffer_set_spell_checker)(void* buffer, GspellChecker* checker) = nullptr;
    void* (*text_view_get_from_gtk_text_view)(GtkTextView* view) = nullptr;
    void (*text_view_set_inline_spell_checking)(void* view, gboolean enable) = nullptr;
    void* (*entry_buffer_get_from_gtk_entry_buffer)(GtkEntryBuffer* buffer) = nullptr;
    void (*entry_buffer_set_spell_checker)(void* buffer, GspellChecker* checker) = nullptr;
    void* (*entry_get_from_gtk_entry)(GtkEntry* entry) = nullptr;
    void (*entry_set_inline_spell_checking)(void* entry, gboolean enable) = nullptr;

    // Fills every pointer from the library `name`. It is true only when the library opened and
    // every symbol was found.
    bool Load(const char* name);
};

// Looks `symbol` up in `library` and stores it as the pointer type of `entry`. It is false when
// the library has no such symbol.
template <class F>
bool Find(void* library, const char* symbol, F& entry) {
    entry = reinterpret_cast<F>(dlsym(library, symbol));
    return entry != nullptr;
}

bool Gspell::Load(const char* name) {
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    // The && chain stops at the first missing symbol, so the pointers after it are never looked
    // up.
    const bool all =
        Find(library, "gspell_language_get_available", language_get_available) &&
        Find(library, "gspell_language_get_default", language_get_default) &&
        Find(library, "gspell_language_lookup", language_lookup) &&
        Find(library, "gspell_language_get_code", language_get_code) &&
        Find(library, "gspell_language_get_name", language_get_name) &&
        Find(library, "gspell_checker_new", checker_new) &&
        Find(library, "gspell_checker_get_language", checker_get_language) &&
        Find(library, "gspell_checker_set_language", checker_set_language) &&
        Find(library, "gspell_checker_check_word", checker_check_word) &&
        Find(library, "gspell_checker_get_suggestions", checker_get_suggestions) &&
        Find(library, "gspell_checker_add_word_to_personal", checker_add_word_to_personal) &&
        Find(library, "gspell_checker_add_word_to_session", checker_add_word_to_session) &&
        Find(library, "gspell_text_buffer_get_from_gtk_text_buffer", text_buffer_get_from_gtk_text_buffer) &&
        Find(library, "gspell_text_buffer_set_spell_checker", text_buffer_set_spell_checker) &&
        Find(library, "gspell_text_view_get_from_gtk_text_view", text_view_get_from_gtk_text_view) &&
        Find(library, "gspell_text_view_set_inline_spell_checking", text_view_set_inline_spell_checking) &&
        Find(library, "gspell_entry_buffer_get_from_gtk_entry_buffer", entry_buffer_get_from_gtk_entry_buffer) &&
        Find(library, "gspell_entry_buffer_set_spell_checker", entry_buffer_set_spell_checker) &&
        Find(library, "gspell_entry_get_from_gtk_entry", entry_get_from_gtk_entry) &&
        Find(library, "gspell_entry_set_inline_spell_checking", entry_set_inline_spell_checking);
    // On a missing symbol every pointer goes back to null, so no half-filled table is left for
    // Available to trust, and the library is closed again.
    if (!all) {
        *this = Gspell();
        dlclose(library);  // nothing of it ran
    }
    // A library that ran stays loaded: its types are registered with GLib.
    return all;
}

// The loaded entry points and the single checker that every field shares.
struct State {
    Gspell gspell;
    GspellChecker* checker = nullptr;  // null: spelling is not available
};

// Loaded once, on first use, on the thread of the windows.
State& Spell() {
    // The lambda runs once, on the first call. Each early return leaves the checker null, and
    // Available reads that as no spelling.
    static State state = [] {
        State s;
        const char* name = std::getenv("TVKR_GSPELL_LIBRARY");
        if (!s.gspell.Load(name && *name ? name : kDefaultLibrary)) return s;
        if (!s.gspell.language_get_available()) return s;  // no dictionary
        const GspellLanguage* language = s.gspell.language_get_default();
        // If there is no default language, no checker is made either, so spelling stays
        // unavailable.
        if (language) s.checker = s.gspell.checker_new(language);
        return s;
    }();
    return state;
}

// A word as the library takes it.
wxScopedCharBuffer Utf8(const wxString& word) { return word.utf8_str(); }

// Pairs a dictionary's code with its display name, both converted from the library's UTF-8.
Language Describe(const Gspell& g, const GspellLanguage* language) {
    return {wxString::FromUTF8(g.language_get_code(language)), wxString::FromUTF8(g.language_get_name(language))};
}

// The tag gspell underlines a text view's misspellings with (in red; the
// fields have no other underline).
GtkTextTag* UnderlineTag(GtkTextBuffer* buffer) {
    // Visits every tag in the buffer's table and keeps one that sets a visible underline. If
    // several do, the last one visited is kept.
    GtkTextTag* found = nullptr;
    gtk_text_tag_table_foreach(
        gtk_text_buffer_get_tag_table(buffer),
        [](GtkTextTag* tag, gpointer data) {
            gboolean set = FALSE;
            PangoUnderline underline = PANGO_UNDERLINE_NONE;
            g_object_get(tag, "underline-set", &set, "underline", &underline, nullptr);
            if (set && underline != PANGO_UNDERLINE_NONE) *static_cast<GtkTextTag**>(data) = tag;
        },
        &found);
    return found;
}

// wx styles a text view's text with tags of its own, made after gspell's and
// so drawn over it: one that says "no underline" hid the misspellings. Keeps
// gspell's tag above every tag, also those made later.
void KeepUnderlineOnTop(GtkTextBuffer* buffer) {
    // Gives gspell's tag the table's highest priority, size - 1; with five tags it gets priority
    // 4. The lambda captures nothing, so the same code also serves as the plain-function tag-added
    // handler.
    const auto raise = [](GtkTextTagTable* table, GtkTextTag*, gpointer data) {
        GtkTextTag* tag = UnderlineTag(static_cast<GtkTextBuffer*>(data));
        if (tag) gtk_text_tag_set_priority(tag, gtk_text_tag_table_get_size(table) - 1);
    };
    GtkTextTagTable* table = gtk_text_buffer_get_tag_table(buffer);
    raise(table, nullptr, buffer);
    static const char kWatched[] = "tvkr-spell-underline-on-top";
    // The mark on the table makes the handler connect once per table, however often checking is
    // turned on; later calls only raise the tag again.
    if (g_object_get_data(G_OBJECT(table), kWatched)) return;
    g_object_set_data(G_OBJECT(table), kWatched, GINT_TO_POINTER(1));
    // The buffer is passed as the handler's data because the handler needs it to find gspell's
    // tag.
    g_signal_connect_after(table, "tag-added",
                           G_CALLBACK(static_cast<void (*)(GtkTextTagTable*, GtkTextTag*, gpointer)>(raise)), buffer);
}

// Whether the text at `at` is drawn underlined: the tag of the highest
// priority that says anything of underlines decides.
bool ShowsUnderline(const GtkTextIter& at) {
    GSList* tags = gtk_text_iter_get_tags(&at);  // lowest priority first
    PangoUnderline underline = PANGO_UNDERLINE_NONE;
    for (GSList* l = tags; l; l = l->next) {
        gboolean set = FALSE;
        PangoUnderline value = PANGO_UNDERLINE_NONE;
        g_object_get(l->data, "underline-set", &set, "underline", &value, nullptr);
        // A later tag has a higher priority, so the last tag that sets an underline wins, even one
        // that sets it to none.
        if (set) underline = value;
    }
    g_slist_free(tags);
    return underline != PANGO_UNDERLINE_NONE;
}

// Walks the buffer from toggle to toggle of gspell's tag. Each pass starts at the beginning of a
// tagged run and moves to its end, and the run is kept only where ShowsUnderline finds it actually
// drawn. Offsets count characters. With no such tag the list is empty.
std::vector<std::pair<long, long>> UnderlinedInView(GtkTextView* view) {
    std::vector<std::pair<long, long>> ranges;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextTag* tag = UnderlineTag(buffer);
    if (!tag) return ranges;
    GtkTextIter at;
    gtk_text_buffer_get_start_iter(buffer, &at);
    // has_tag catches a run that starts at the very beginning, where there is no toggle to move
    // forward to.
    while (gtk_text_iter_has_tag(&at, tag) || gtk_text_iter_forward_to_tag_toggle(&at, tag)) {
        const long from = gtk_text_iter_get_offset(&at);
        const bool shown = ShowsUnderline(at);
        gtk_text_iter_forward_to_tag_toggle(&at, tag);
        if (shown) ranges.emplace_back(from, gtk_text_iter_get_offset(&at));
    }
    return ranges;
}

// An entry's misspellings are Pango underline attributes, and their indexes are bytes of the UTF-8
// text; these are turned into character offsets. In "café x", byte 6 ('x') becomes character 5,
// because é takes two bytes.
std::vector<std::pair<long, long>> UnderlinedInEntry(GtkEntry* entry) {
    std::vector<std::pair<long, long>> ranges;
    PangoAttrList* attributes = gtk_entry_get_attributes(entry);
    if (!attributes) return ranges;
    const char* text = gtk_entry_get_text(entry);
    GSList* list = pango_attr_list_get_attributes(attributes);
    for (GSList* l = list; l; l = l->next) {
        auto* attribute = static_cast<PangoAttribute*>(l->data);
        if (attribute->klass->type != PANGO_ATTR_UNDERLINE) continue;
        if (reinterpret_cast<PangoAttrInt*>(attribute)->value == PANGO_UNDERLINE_NONE) continue;
        ranges.emplace_back(g_utf8_pointer_to_offset(text, text + attribute->start_index),
                            g_utf8_pointer_to_offset(text, text + attribute->end_index));
    }
    // pango_attr_list_get_attributes hands back copies, so each attribute is destroyed along with
    // the list.
    g_slist_free_full(list, reinterpret_cast<GDestroyNotify>(pango_attribute_destroy));
    return ranges;
}

}  // namespace

// True only when loading succeeded and a checker was made for the default language.
bool Available() { return Spell().checker != nullptr; }

std::vector<Language> Languages() {
    std::vector<Language> languages;
    if (!Available()) return languages;
    const Gspell& g = Spell().gspell;
    for (const GList* l = g.language_get_available(); l; l = l->next)
        languages.push_back(Describe(g, static_cast<const GspellLanguage*>(l->data)));
    return languages;
}

wxString CurrentLanguage() {
    if (!Available()) return wxString();
    // The shared checker's language: at first the default it was created with, then whatever
    // SetLanguage chose last.
    const GspellLanguage* language = Spell().gspell.checker_get_language(Spell().checker);
    return language ? wxString::FromUTF8(Spell().gspell.language_get_code(language)) : wxString();
}

bool SetLanguage(const wxString& code) {
    if (!Available()) return false;
    // Utf8 returns a temporary buffer that lives to the end of the full expression, which is long
    // enough for the lookup.
    const GspellLanguage* language = Spell().gspell.language_lookup(Utf8(code));
    if (!language) return false;
    // The fields check their text again when the language changes.
    Spell().gspell.checker_set_language(Spell().checker, language);
    return true;
}

// The field's GTK widget decides the route. A multi-line field is a text view whose buffer gets
// the checker; a one-line field is an entry whose buffer gets it; any other widget is left alone.
// The checker is attached even when `on` is false, and only the inline-checking switch follows
// `on`.
void SetChecking(wxTextCtrl* field, bool on) {
    if (!Available()) return;
    const Gspell& g = Spell().gspell;
    GtkWidget* widget = field->GetConnectWidget();
    if (GTK_IS_TEXT_VIEW(widget)) {
        GtkTextView* view = GTK_TEXT_VIEW(widget);
        g.text_buffer_set_spell_checker(g.text_buffer_get_from_gtk_text_buffer(gtk_text_view_get_buffer(view)),
                                        Spell().checker);
        g.text_view_set_inline_spell_checking(g.text_view_get_from_gtk_text_view(view), on);
        // Only the text view needs its tag raised, because an entry's underlines are Pango
        // attributes rather than tags.
        if (on) KeepUnderlineOnTop(gtk_text_view_get_buffer(view));
    } else if (GTK_IS_ENTRY(widget)) {
        GtkEntry* entry = GTK_ENTRY(widget);
        g.entry_buffer_set_spell_checker(g.entry_buffer_get_from_gtk_entry_buffer(gtk_entry_get_buffer(entry)),
                                         Spell().checker);
        g.entry_set_inline_spell_checking(g.entry_get_from_gtk_entry(entry), on);
    }
}

void Detach(wxTextCtrl* field) {
    if (!Available()) return;
    SetChecking(field, false);
    // The library keeps its object for a widget under a key of the widget and
    // drops it when the key is cleared; its handlers on the widget go first,
    // so that nothing of it runs while the widget is taken apart.
    GtkWidget* widget = field->GetConnectWidget();
    const char* key = GTK_IS_TEXT_VIEW(widget) ? "gspell-text-view-key" : GTK_IS_ENTRY(widget) ? "gspell-entry-key" : nullptr;
    gpointer object = key ? g_object_get_data(G_OBJECT(widget), key) : nullptr;
    // A field that was never checked has no object under the key, so there is nothing to
    // disconnect.
    if (!object) return;
    g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, object);
    g_object_set_data(G_OBJECT(widget), key, nullptr);
}

bool IsCorrect(const wxString& word) {
    if (!Available() || word.empty()) return true;
    GError* error = nullptr;
    // A length of -1 means the word is read up to its terminating NUL.
    const bool correct = Spell().gspell.checker_check_word(Spell().checker, Utf8(word), -1, &error);
    if (error) {
        g_error_free(error);
        return true;  // a word the dictionary cannot judge is not marked
    }
    return correct;
}

std::vector<wxString> Suggestions(const wxString& word, size_t most) {
    std::vector<wxString> suggestions;
    if (!Available() || word.empty()) return suggestions;
    // The list owns its UTF-8 strings. All of them are freed, even when fewer than `most` are
    // kept.
    GSList* list = Spell().gspell.checker_get_suggestions(Spell().checker, Utf8(word), -1);
    for (GSList* l = list; l && suggestions.size() < most; l = l->next)
        suggestions.push_back(wxString::FromUTF8(static_cast<const char*>(l->data)));
    g_slist_free_full(list, g_free);
    return suggestions;
}

void AddToDictionary(const wxString& word) {
    // Empty words never reach the library here or in IgnoreAll.
    if (Available() && !word.empty()) Spell().gspell.checker_add_word_to_personal(Spell().checker, Utf8(word), -1);
}

void IgnoreAll(const wxString& word) {
    if (Available() && !word.empty()) Spell().gspell.checker_add_word_to_session(Spell().checker, Utf8(word), -1);
}

// The reader is chosen by widget type, as in SetChecking; any other widget gives no ranges.
std::vector<std::pair<long, long>> Underlined(wxTextCtrl* field) {
    GtkWidget* widget = field->GetConnectWidget();
    if (GTK_IS_TEXT_VIEW(widget)) return UnderlinedInView(GTK_TEXT_VIEW(widget));
    if (GTK_IS_ENTRY(widget)) return UnderlinedInEntry(GTK_ENTRY(widget));
    return {};
}

#endif

}  // namespace spell
