#include "tarn/framework/core/TextFormat.h"

namespace QV {

std::string FormatText(std::string_view f, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(f.size());
    for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '{' && i + 1 < f.size() && f[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < f.size() && f[i + 1] == '}') {
            out.push_back('}');
            ++i;
            continue;
        }
        if (c == '{') {
            std::size_t close = f.find('}', i + 1);
            if (close != std::string_view::npos) {
                std::string_view inside = f.substr(i + 1, close - i - 1);
                std::size_t digits = 0;
                std::size_t index = 0;
                // Reading at most six digits keeps index from overflowing. "{1:N2}" stops at ':'
                // with index 1, which restOk accepts; a seventh digit makes restOk false.
                while (digits < inside.size() && digits < 6 && inside[digits] >= '0' && inside[digits] <= '9') {
                    index = index * 10 + static_cast<std::size_t>(inside[digits] - '0');
                    ++digits;
                }
                bool restOk = digits == inside.size() || inside[digits] == ',' || inside[digits] == ':';
                if (digits > 0 && restOk && index < args.size()) {
                    out += args[index];
                    i = close;
                    continue;
                }
            }
        }
        // A '{' that opened no usable placeholder also ends here: only the brace is copied, and
        // the scan goes on right after it.
        out.push_back(c);
    }
    return out;
}

}  // namespace QV
