#pragma once
// A text the user sees: its English source, translated where it is shown.
// No wx here, so the form's model and the tests see the texts as the program
// does. The program installs a translator at start-up; until then, and in
// programs that install none, every text is its English source.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

namespace txt {

// Gives the text to show for an English source: UTF-8 that stays valid for
// the rest of the run. Called from any thread.
using Translator = const char* (*)(const char* source);

inline std::atomic<Translator> g_translator{nullptr};

// Null puts the English texts back.
inline void SetTranslator(Translator translator) { g_translator.store(translator, std::memory_order_release); }

inline const char* Translate(const char* source) {
    const Translator translator = g_translator.load(std::memory_order_acquire);
    return translator ? translator(source) : source;
}

namespace detail {
// A UTF-8 text as wide characters (UTF-32, or UTF-16 where wchar_t has 16
// bits), kept for the run: for string classes that would otherwise read a
// char string in the C library's character set (wx's format strings).
inline const wchar_t* Wide(const char* utf8) {
    static std::mutex lock;
    static std::map<std::string, std::wstring, std::less<>> kept;
    std::lock_guard<std::mutex> hold(lock);
    auto found = kept.find(utf8);
    if (found != kept.end()) return found->second.c_str();
    std::wstring wide;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        char32_t c = *p++;
        const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
        for (int i = 0; i < more && (*p & 0xC0) == 0x80; ++i) c = (c << 6) | (*p++ & 0x3F);
        if (sizeof(wchar_t) == 2 && c > 0xFFFF) {
            wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(c);
        }
    }
    return kept.emplace(utf8, std::move(wide)).first->second.c_str();
}

template <class S, class = void>
struct HasFromUtf8 : std::false_type {};
template <class S>
struct HasFromUtf8<S, std::void_t<decltype(S::FromUTF8(std::declval<const char*>()))>> : std::true_type {};

// What a text turns into: strings of any kind, never a bool.
template <class S>
inline constexpr bool kStringLike = std::is_constructible_v<S, const char*> && !std::is_same_v<S, bool>;
// The left or right side of a comparison or concatenation: a string object
// (a pointer would compare addresses).
template <class S>
inline constexpr bool kStringObject = kStringLike<S> && std::is_class_v<S>;
}  // namespace detail

class UiText {
public:
    constexpr explicit UiText(const char* source) : m_source(source) {}

    // The English text: what a catalog is looked up by, and what goes into
    // files, which never depend on the user's language.
    constexpr const char* Source() const { return m_source; }
    // The text as shown.
    const char* c_str() const { return Translate(m_source); }

    // A string class that reads UTF-8 on request (wxString) gets it so, and
    // one that also takes wide characters (wx's format strings) gets those:
    // neither reads it in the C library's character set, which may be ASCII.
    template <class S>
    S As() const {
        if constexpr (detail::HasFromUtf8<S>::value)
            return S::FromUTF8(c_str());
        else if constexpr (std::is_class_v<S> && std::is_constructible_v<S, const wchar_t*>)
            return S(detail::Wide(c_str()));
        else
            return S(c_str());
    }
    template <class S, class = std::enable_if_t<detail::kStringLike<S>>>
    operator S() const {
        return As<S>();
    }

private:
    const char* m_source;
};

// Marks a text for the catalog (xgettext --keyword=Tr).
constexpr UiText Tr(const char* source) { return UiText(source); }

// Comparisons and concatenations with a string object, which the conversion
// alone leaves ambiguous among the string's own overloads.
template <class S, class = std::enable_if_t<detail::kStringObject<S>>>
bool operator==(const S& a, const UiText& b) {
    return a == b.As<S>();
}
template <class S, class = std::enable_if_t<detail::kStringObject<S>>>
bool operator==(const UiText& a, const S& b) {
    return a.As<S>() == b;
}
template <class S, class = std::enable_if_t<detail::kStringObject<S>>>
bool operator!=(const S& a, const UiText& b) {
    return !(a == b);
}
template <class S, class = std::enable_if_t<detail::kStringObject<S>>>
bool operator!=(const UiText& a, const S& b) {
    return !(a == b);
}
template <class S, class = std::enable_if_t<detail::kStringObject<S>>>
S operator+(const S& a, const UiText& b) {
    return a + b.As<S>();
}
template <class S, class = std::enable_if_t<detail::kStringObject<S>>>
S operator+(const UiText& a, const S& b) {
    return a.As<S>() + b;
}
template <class S, class = std::enable_if_t<detail::kStringObject<S>>>
S& operator+=(S& a, const UiText& b) {
    return a += b.As<S>();
}
// Streams (and wxString's <<) take the shown text.
template <class Out>
auto operator<<(Out& out, const UiText& text) -> decltype(out << std::declval<const char*>()) {
    return out << text.c_str();
}

}  // namespace txt
