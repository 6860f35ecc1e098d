// tarn-devserver: the development game server on 127.0.0.1.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/content/JsonRecord.h"
#include "framework/network/NetworkConfig.h"
#include "tools/tarn-devserver/DevServer.h"
#include "tools/tarn-devserver/StaticFiles.h"

namespace {

constexpr const char* kKeyEnvironment = "TARN_NETWORK_SHARED_KEY_VM";

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: tarn-devserver --port PORT --data DIR [--content DIR] [--verbose]\n"
                 "  --port PORT        port on 127.0.0.1 (0: any free port, printed when ready)\n"
                 "  --data DIR         folder for the account database\n"
                 "  --content DIR      content folder (default: ./content, else the source tree's)\n"
                 "  --verbose          one line per request on stderr, with the answer's status\n"
                 "The initial shared key is %s from the environment, else the VM entry of\n"
                 "<content>/Resources/QV.Network.Config.json.\n",
                 kKeyEnvironment);
}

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

int main(int argc, char** argv) {
    // ---- static mode: the asset server (tools/tarn-devserver/StaticFiles.h) ----
    if (argc >= 2 && std::strcmp(argv[1], "static") == 0) return Tarn::DevServer::RunStaticMode(argc, argv);
    // ---- end of static mode ----

    Tarn::DevServer::Options options;
    std::string content;
    bool havePort = false, haveData = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tarn-devserver: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--port") {
            std::string v = value("--port");
            char* end = nullptr;
            long p = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || p < 0 || p > 65535) {
                std::fprintf(stderr, "tarn-devserver: --port must be a number from 0 to 65535\n");
                return 2;
            }
            options.port = static_cast<int>(p);
            havePort = true;
        } else if (a == "--data") {
            options.dataDir = value("--data");
            haveData = true;
        } else if (a == "--shared-key") {
            // Every user of the machine can read a process's command line.
            std::fprintf(stderr, "tarn-devserver: a secret is not taken on the command line; set %s instead of --shared-key\n",
                         kKeyEnvironment);
            return 2;
        } else if (a == "--content") {
            content = value("--content");
        } else if (a == "--verbose") {
            options.verbose = true;
        } else if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "tarn-devserver: unknown option %s\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }
    if (!havePort || !haveData) {
        Usage(stderr);
        return 2;
    }
    if (const char* key = std::getenv(kKeyEnvironment); key && *key) {
        options.sharedKey = key;
    } else {
        if (content.empty()) content = std::filesystem::exists("content/Resources") ? "content" : TARN_SOURCE_DIR "/content";
        std::string error;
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
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        Tarn::DevServer::Server server(options);
        server.Start();
        std::printf("listening on 127.0.0.1:%d\n", server.Port());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarn-devserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
