#pragma once
// Strict UTF-8, for text that may hold any bytes (file names, the settings
// file): overlong forms, surrogates and values past U+10FFFF are not UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

// The character starting at bytes[i] and its length in bytes, or 0 when the
// bytes there are not valid UTF-8.
size_t DecodeUtf8(std::string_view bytes, size_t i, char32_t& cp);

void AppendUtf8(char32_t cp, std::string& out);
