// tarn-devserver: the development game server on 127.0.0.1.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tarn/engine/content/ContentLocation.h"
#include "tarn/engine/content/JsonRecord.h"
#include "tarn/framework/network/NetworkConfig.h"
#include "tarn/tools/cli/CommandLine.h"
#include "tarn/tools/tarn-devserver/DevServer.h"
#include "tarn/tools/tarn-devserver/StaticFiles.h"

namespace {

// Shared by the help text, the lookup and the refusal of --shared-key, so the three name the same
// variable.
constexpr const char* kKeyEnvironment = "TARN_NETWORK_SHARED_KEY_VM";

// Takes the key from the first VM entry in settingList; later ones are not looked at. On failure
// `key` is left alone and `error` says why.
bool InitialKeyFromConfig(const std::string& contentDir, std::string& key, std::string& error) {
    std::string file = contentDir + "/Resources/" + QV::Network::NetworkConfig::ConfigName + ".json";
    nlohmann::json doc;
    if (!Engine::ReadJsonFile(file, doc, error)) return false;
    QV::Network::NetworkConfig config;
    if (!Engine::FromJson(config, doc, error)) {
        error = file + ": " + error;
        return false;
    }
    for (const auto& s : config.settingList) {
        if (s.NetworkType() == QV::Network::NetworkType::VM) {
            key = s.InitialSharedKey();
            return true;
        }
    }
    error = file + ": no VM entry in settingList";
    return false;
}

}  // namespace

// Reads the command line, settles which mode runs and where the shared key comes from, then serves
// until a stop signal arrives. The order matters: `static` leaves before the checks that concern
// only the game server, and signals are blocked before that server exists.
int main(int argc, char** argv) {
    CLI::App app;
    TarnCli::Configure(app, {"tarn-devserver",
                             "The development game server (and, with `static`, an asset server) on 127.0.0.1.",
                             {{kKeyEnvironment, "initial shared key (else the VM entry of "
                                                "<content>/Resources/QV.Network.Config.json)"},
                              {"TARN_CONTENT_DIR", "content folder when --content is not given"}},
                             {{0, "stopped by SIGINT or SIGTERM"},
                              {1, "the server could not start (a message says why)"},
                              {2, "the command line was not understood"}}});

    Tarn::DevServer::Options options;
    std::string content;
    // The empty default text keeps the help from showing 0 as a default for an option that must be
    // given.
    TarnCli::AddNumber(app, "--port", options.port, 0, 65535, "Port on 127.0.0.1 (0: any free port, printed when ready; needed)")
        ->default_str("");
    app.add_option("--data", options.dataDir, "Folder for the account database (needed)")->type_name("DIR");
    // Not offered, only recognised: every user of the machine can read a process's command line,
    // so a key given there is refused with a pointer to the environment.
    std::string keyOnCommandLine;
    // The empty group hides the option from the help, yet it still parses, so the refusal below
    // can explain itself.
    auto* sharedKey = app.add_option("--shared-key", keyOnCommandLine)->group("");
    app.add_option("--content", content, "Content folder (default: $TARN_CONTENT_DIR, else the installed or built content)")->type_name("DIR");
    app.add_flag("--verbose", options.verbose, "One line per request on stderr, with the answer's status");

    Tarn::DevServer::StaticOptions staticOptions;
    // The subcommand has its own --port and --verbose, written to staticOptions; the options of
    // the same name above do not reach it.
    auto* serveStatic = app.add_subcommand("static", "Serve the files below one folder (published bundles)");
    serveStatic->add_option("--root", staticOptions.root, "The folder served")
        ->type_name("DIR")
        ->required()
        ->check(CLI::ExistingDirectory);
    TarnCli::AddNumber(*serveStatic, "--port", staticOptions.port, 0, 65535, "Port on 127.0.0.1 (0: any free port)");
    serveStatic->add_flag("--verbose", staticOptions.verbose, "One line per request on stderr");

    // Parse gives a value when the program should end here, and that value is the exit status.
    if (auto exit = TarnCli::Parse(app, {argv + 1, argv + argc}, std::cout, std::cerr)) return *exit;
    // Returns before any key is looked up, so serving static files needs neither --data nor a
    // shared key.
    if (*serveStatic) return Tarn::DevServer::RunStaticMode(staticOptions);

    // Needed by the server alone, so not marked as required (that would also bind `static`).
    if (app.count("--port") == 0 || app.count("--data") == 0) {
        // The test counts the options instead of looking at their values, because port 0 is a
        // valid request for any free port.
        std::cerr << "tarn-devserver: --port and --data are needed (see --help)\n";
        return TarnCli::kUsageError;
    }
    if (*sharedKey) {
        // The message names the variable to use and does not repeat the key that was given.
        std::cerr << "tarn-devserver: a secret is not taken on the command line; set " << kKeyEnvironment
                  << " instead of --shared-key\n";
        return TarnCli::kUsageError;
    }
    // A variable that is set but empty counts as not set. With a key from here, the config file is
    // not read for one.
    if (const char* key = std::getenv(kKeyEnvironment); key && *key) {
        options.sharedKey = key;
    } else {
        std::string error;
        // `content` goes in as the --content value, empty if not given, and comes back as the
        // folder found; empty then means failure, with the reason in `error`.
        content = Engine::ContentLocation::Find(content, error);
        if (content.empty()) {
            std::fprintf(stderr, "tarn-devserver: %s\n", error.c_str());
            return 1;
        }
        if (!InitialKeyFromConfig(content, options.sharedKey, error)) {
            std::fprintf(stderr, "tarn-devserver: %s\n", error.c_str());
            return 1;
        }
    }

    // Signals are taken by this thread alone, so the server's threads never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // New threads inherit this mask, so it must be set before the server is created. A signal that
    // arrives during Start stays pending until sigwait takes it, so an early Ctrl-C is not lost.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        Tarn::DevServer::Server server(options);
        server.Start();
        // Printed only after Start, from the server's own port, so that with --port 0 the caller
        // learns the real number.
        std::printf("listening on 127.0.0.1:%d\n", server.Port());
        // Output to a pipe is held back until the buffer fills; without the flush a script waiting
        // for this line would hang.
        std::fflush(stdout);
        int signal = 0;
        // Sleeps until either signal comes; the shutdown then runs here as ordinary code, not
        // inside a signal handler.
        sigwait(&stopSignals, &signal);
        server.Stop();
    } catch (const std::exception& e) {
        // An exception from creating, starting or stopping the server ends up here and becomes
        // status 1.
        std::fprintf(stderr, "tarn-devserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
