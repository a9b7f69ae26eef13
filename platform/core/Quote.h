#pragma once
// A piece of outside text as a refusal or a log line quotes it: in single quotes, about `shown` characters of it
// (then "..."), control bytes as \xNN, so that a huge or binary argument still gives one short, readable line.

#include <cstddef>
#include <string>
#include <string_view>

namespace lr {

std::string QuoteShort(std::string_view text, size_t shown = 40);

}  // namespace lr
