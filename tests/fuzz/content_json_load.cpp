// Content JSON on any text: a template, a scene file, a catalogue file or a text table either
// loads or is refused with one error, never a crash. The first byte picks which reader sees the
// rest. Templates that parse are also built, so the component field readers behind them run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/content/SceneFile.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Scene.h"
#include "tarn/engine/anim/Register.h"
#include "tarn/engine/audio/Register.h"
#include "tarn/engine/content/Register.h"
#include "tarn/engine/physics/Register.h"
#include "tarn/engine/render/Register.h"
#include "tarn/framework/core/TextData.h"
#include "tarn/framework/core/TextManager.h"

namespace {

std::string contentRoot;

Engine::Runtime* SetUp() {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::None);
    // The catalogue is read from a file, written once per input: memory-backed when there is one.
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                              : std::filesystem::temp_directory_path();
    contentRoot = (temp / ("tarn-fuzz-content-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(contentRoot + "/catalog");
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(contentRoot, ignored);
    });
    Engine::RuntimeOptions o;
    o.contentPath = contentRoot;
    auto* rt = new Engine::Runtime(o);  // lives for the whole process
    Engine::RegisterContentComponents();
    Engine::RegisterPhysicsComponents();
    Engine::RegisterAnimComponents();
    Engine::RegisterAudioComponents();
    Engine::RegisterRenderComponents();
    return rt;
}

void LoadCatalogue(const std::string& text) {
    {
        std::ofstream out(contentRoot + "/catalog/fuzz.json", std::ios::binary | std::ios::trunc);
        out << text;
    }
    Engine::Assets::ReloadCatalogue();
    for (const auto& address : Engine::Assets::Addresses()) {
        std::string file, error;
        (void)Engine::Assets::FileOf(address, file, error);
    }
}

void LoadTextTable(const nlohmann::json& doc) {
    auto list = std::make_shared<QV::Text::TextList>();
    std::string error;
    if (!Engine::FromJson(*list, doc, error)) return;
    QV::Text::TextManager::SetTextData(list);
    for (const auto& entry : list->Indexer()) (void)QV::Text::TextManager::Get(entry.name);
    (void)QV::Text::TextManager::GetAt(-1);
    (void)QV::Text::TextManager::GetAt(static_cast<long long>(list->Texts().size()));
    QV::Text::TextManager::SetTextData(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Engine::Runtime* rt = SetUp();
    (void)rt;
    if (size == 0) return 0;
    const int mode = data[0] % 4;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode == 2) {
        LoadCatalogue(text);
        return 0;
    }
    nlohmann::json doc;
    std::string error;
    if (!Engine::ParseJson(text, doc, error)) return 0;
    if (mode == 0) {
        auto t = Engine::Template::Parse(doc, "fuzz.json", error);
        if (!t) {
            if (error.empty()) std::abort();
            return 0;
        }
        Engine::GameObject* made = nullptr;
        if (Engine::TryInstantiate(*t, nullptr, made, error) && made) Engine::DestroyImmediate(made);
    } else if (mode == 1) {
        auto scene = Engine::SceneFile::Parse(doc, "fuzz.json", error);
        if (!scene && error.empty()) std::abort();
    } else {
        LoadTextTable(doc);
    }
    return 0;
}
