/*
 * Puts the shared command-line conventions on top of CLI11. Configure gives an app its name, flags
 * and help footer, and Parse runs it and turns CLI11's exceptions into text on one of two streams
 * and an exit status. Configure belongs before Parse, because the flags must exist by then and
 * error lines start with the app's name.
 */
#include "tarn/tools/cli/CommandLine.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace TarnCli {

std::string VersionText(const std::string& program) {
    return program + " " + Version() + " (build " + BuildId() + ")";
}

namespace {

// Two passes: the first finds the longest variable name, the second pads each name to that width
// plus 2, so names of 4 and 10 characters both fill 12 columns. An empty list is left out with its
// heading, and the blank line appears only between two lists.
std::string Footer(const Program& p) {
    std::ostringstream s;
    std::size_t width = 0;
    for (const auto& [name, what] : p.environment) width = std::max(width, name.size());
    if (!p.environment.empty()) {
        s << "Environment variables:\n";
        for (const auto& [name, what] : p.environment) {
            s << "  " << std::left << std::setw(static_cast<int>(width) + 2) << name << what << "\n";
        }
    }
    if (!p.exitCodes.empty()) {
        if (!p.environment.empty()) s << "\n";
        s << "Exit codes:\n";
        for (const auto& [code, what] : p.exitCodes) s << "  " << std::left << std::setw(4) << code << what << "\n";
    }
    return s.str();
}

std::string Quoted(const std::vector<std::string>& items) {
    std::string s;
    for (const auto& i : items) s += (s.empty() ? "\"" : ", \"") + i + "\"";
    return s;
}

}  // namespace

void Configure(CLI::App& app, const Program& program) {
    app.name(program.name);
    app.description(program.description);
    app.set_version_flag("--version", VersionText(program.name), "Print the version and build, then exit");
    app.set_help_flag("-h,--help", "Print this help, then exit");
    app.footer(Footer(program));
}

std::optional<int> Parse(CLI::App& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // the order CLI11 consumes
    // CLI11's help and version exceptions derive from ParseError, so their handlers must stand
    // before it; otherwise `--help` would end as a usage error.
    try {
        app.parse(reversed);
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        // A word that was not understood explains the failure better than what it left missing.
        std::vector<std::string> options, others;
        // `true` also brings in the words left over in subcommands. A lone "-" counts as an
        // argument. "--bogus stray" gives: unknown option "--bogus"; unexpected argument "stray".
        for (const auto& a : app.remaining(true)) (a.size() > 1 && a[0] == '-' ? options : others).push_back(a);
        err << app.get_name() << ": ";
        if (!options.empty()) err << "unknown option " << Quoted(options);
        if (!options.empty() && !others.empty()) err << "; ";
        if (!others.empty()) err << "unexpected argument " << Quoted(others);
        if (options.empty() && others.empty()) err << e.what();
        err << " (see --help)\n";
        return kUsageError;
    }
}

}  // namespace TarnCli
