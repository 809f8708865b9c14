#pragma once
#include <string>
#include <string_view>

// Every byte except the unreserved characters of URLs (letters, digits,
// "-._~") as %XX, a space included: the result is safe in a path segment and
// in a query value alike.
std::string PercentEncode(std::string_view text);
