#include "tarn/engine/content/Paths.h"

namespace Engine {

bool CleanRelativePath(std::string_view relative, std::string& out, std::string& error) {
    out.clear();
    if (relative.empty()) {
        error = "empty path";
        return false;
    }
    if (relative.front() == '/') {
        error = "absolute path \"" + std::string(relative) + "\" is not allowed";
        return false;
    }
    // A backslash is a separator on the platforms we ship to next; refusing it keeps a name that
    // is safe here safe there too.
    if (relative.find('\0') != std::string_view::npos || relative.find('\\') != std::string_view::npos) {
        error = "path \"" + std::string(relative) + "\" contains a forbidden character";
        return false;
    }
    std::string_view rest = relative;
    while (!rest.empty()) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            error = "path \"" + std::string(relative) + "\" leaves its folder";
            return false;
        }
        if (!out.empty()) out += '/';
        out += part;
    }
    if (out.empty()) {
        error = "path \"" + std::string(relative) + "\" names no file";
        return false;
    }
    return true;
}

namespace {
// The common case in one pass without building the cleaned path: no forbidden character, no
// leading, trailing or doubled '/', no "." or ".." part. Anything else takes the full check,
// which also says what is wrong.
bool IsPlainQuick(std::string_view name) {
    if (name.empty()) return false;
    std::size_t partStart = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        const unsigned char c = i < name.size() ? static_cast<unsigned char>(name[i]) : '/';
        if (c == '/') {
            const std::string_view part = name.substr(partStart, i - partStart);
            if (part.empty() || part == "." || part == "..") return false;
            partStart = i + 1;
        } else if (c < 0x20 || c == 0x7f || c == ':' || c == '?' || c == '#' || c == '%' || c == '\\') {
            return false;
        }
    }
    return true;
}
}  // namespace

bool IsPlainRelativeName(std::string_view name, std::string& error) {
    if (IsPlainQuick(name)) return true;
    std::string clean;
    if (!CleanRelativePath(name, clean, error)) return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == ':' || c == '?' || c == '#' || c == '%') {
            error = "name \"" + std::string(name) + "\" contains a forbidden character";
            return false;
        }
    }
    if (clean != name) {
        error = "name \"" + std::string(name) + "\" is not a plain relative name";
        return false;
    }
    return true;
}

bool JoinInside(std::string_view root, std::string_view relative, std::string& out, std::string& error) {
    std::string clean;
    if (!CleanRelativePath(relative, clean, error)) return false;
    if (root.empty()) {
        out = std::move(clean);
        return true;
    }
    out.assign(root);
    if (out.back() != '/') out += '/';
    out += clean;
    return true;
}

}  // namespace Engine
