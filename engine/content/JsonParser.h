#pragma once
#include <nlohmann/json.hpp>

#include <string_view>

namespace Engine::detail {

// Reads well-formed JSON (with // and /* */ comments) into the same document nlohmann's parser
// makes of it, number kinds and duplicate keys (the last one counts) included, more than twice as fast:
// the game reads every template, scene and table at start. False, with `out` unspecified, for
// anything it does not take: malformed text, but also what is rare in content (a byte-order mark,
// nesting deeper than 256, a number at the edge of a double's range); ParseJson then reads it with
// nlohmann's parser, which also words the error.
bool TryParseJson(std::string_view text, nlohmann::json& out);

}  // namespace Engine::detail
