#pragma once
// The conventions every program of the project keeps on its command line: `--x=y` and `--x y`,
// `--help` (stdout, exit 0) listing the environment variables and exit codes, `--version`,
// usage errors on stderr with exit 2, and numbers that are decimal, finite and range-checked.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

namespace TarnCli {

// Written at build time (cmake/BuildInfo.cmake).
const char* Version();
const char* BuildId();

// Exit status for a command line that is not understood.
constexpr int kUsageError = 2;

struct Program {
    std::string name;  // as the user types it
    std::string description;
    std::vector<std::pair<std::string, std::string>> environment;  // variable, what it changes
    std::vector<std::pair<int, std::string>> exitCodes;
};

// "tarn 0.1.0 (build 1a2b3c4d5e6f, RelWithDebInfo)"
std::string VersionText(const std::string& program);

// Gives `app` the program's description, --version and the help footer.
void Configure(CLI::App& app, const Program& program);

// Parses `args` (without the program name). Returns the status to exit with when the program is done
// already: 0 after --help or --version (written to `out`), kUsageError after a usage error (written
// to `err`); nothing when the program should go on.
std::optional<int> Parse(CLI::App& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Reads a number written in decimal ("0x10" and "1e400" are refused, as are nan and inf) within
// [min, max]; CLI::ValidationError naming `option` otherwise.
template <class T>
T CheckedNumber(const std::string& option, const std::string& text, T min, T max) {
    static_assert(std::is_arithmetic_v<T>);
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    const char* kind = std::is_integral_v<T> ? "a whole number" : "a number";
    if (ec == std::errc::result_out_of_range) throw CLI::ValidationError(option, "\"" + text + "\" is out of range");
    if (ec != std::errc() || ptr != end || text.empty()) {
        throw CLI::ValidationError(option, "needs " + std::string(kind) + ", not \"" + text + "\"");
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) throw CLI::ValidationError(option, "needs a finite number, not \"" + text + "\"");
    }
    if (value < min || value > max) {
        throw CLI::ValidationError(option, "must be from " + CLI::detail::to_string(min) + " to " +
                                               CLI::detail::to_string(max) + ", not " + text);
    }
    return value;
}

// A number option stored in `target` (a T or a std::optional<T>).
template <class T, class Target>
CLI::Option* AddNumber(CLI::App& app, const std::string& name, Target& target, T min, T max, const std::string& help) {
    std::string option = name.substr(0, name.find(','));
    auto* opt = app.add_option_function<std::string>(
        name, [&target, option, min, max](const std::string& text) { target = CheckedNumber<T>(option, text, min, max); },
        help);
    opt->type_name(std::is_integral_v<T> ? "N" : "X");
    if constexpr (std::is_arithmetic_v<Target>) opt->default_str(CLI::detail::to_string(target));
    return opt;
}

}  // namespace TarnCli
