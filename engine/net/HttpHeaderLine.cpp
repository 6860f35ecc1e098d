/*
 * Sorts one header line into a status line, a field or something to ignore, and updates the
 * caller's headers and reason to match.
 */
#include "tarn/engine/net/HttpHeaderLine.h"

namespace Engine::detail {

namespace {
std::string_view Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return s.substr(b, e - b);
}
}  // namespace

void ReadResponseHeaderLine(std::string_view line, HttpHeaders& headers, std::string& reason) {
    if (line.starts_with("HTTP/")) {
        headers.Clear();
        reason.clear();
        auto sp1 = line.find(' ');
        if (sp1 != std::string_view::npos) {
            // For "HTTP/1.1 404 Not Found\r\n" the rest is "404 Not Found\r\n" and the reason
            // becomes "Not Found". With no second space the reason stays empty.
            auto rest = line.substr(sp1 + 1);
            auto sp2 = rest.find(' ');
            if (sp2 != std::string_view::npos) reason = std::string(Trim(rest.substr(sp2 + 1)));
        }
        return;
    }
    auto colon = line.find(':');
    // The blank line that ends a header block has no colon and stops here, as does a line with an
    // empty name.
    if (colon == std::string_view::npos || colon == 0) return;
    headers.Append(std::string(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1))));
}

}  // namespace Engine::detail
