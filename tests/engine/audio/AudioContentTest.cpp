/*
 * Writes a small content directory with one good and one broken sound, then loads clips by address
 * and builds an audio source from JSON. The runtime, the content module and the component
 * registration have to be in place, in that order here, before an address or the name
 * "AudioSource" is used.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "tarn/engine/audio/AudioFile.h"
#include "tarn/engine/audio/AudioSource.h"
#include "tarn/engine/audio/Register.h"
#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Clips come by address through the content module, and sources can be described in data.
TEST(AudioContent, ClipsByAddressAndSourcesFromData) {
    fs::path root = fs::temp_directory_path() / ("tarn-audio-content-" + std::to_string(::getpid()));
    fs::create_directories(root / "catalog");
    fs::create_directories(root / "Sound");
    std::ofstream(root / "catalog" / "sound.json") << R"({"Sound/SE/tone": "Sound/tone.wav", "Sound/SE/bad": "Sound/bad.wav"})";
    // 4800 mono samples at 48000 Hz are a tenth of a second.
    std::vector<float> samples(4800, 0.25f);
    auto wav = AudioFile::EncodeWav16(samples, 1, 48000);
    std::ofstream(root / "Sound" / "tone.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
    // The catalog lists this file, so its address resolves and the failure comes from the decoder,
    // not from the lookup.
    std::ofstream(root / "Sound" / "bad.wav") << "not audio";

    Runtime rt;
    Content::Install(rt, root.string());
    RegisterAudioComponents();

    std::string error;
    auto clip = Assets::Load<AudioClip>("Sound/SE/tone", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Name(), "tone");
    EXPECT_EQ(clip->samples(), 4800);
    EXPECT_EQ(Assets::Load<AudioClip>("Sound/SE/bad", error), nullptr);
    EXPECT_NE(error.find("unknown audio format"), std::string::npos) << error;

    auto* go = GameObject::Create("speaker");
    Component* c = ComponentRegistry::Instance().Create(
        *go, "AudioSource", nlohmann::json{{"clip", "Sound/SE/tone"}, {"loop", true}, {"volume", 0.5}}, error);
    ASSERT_NE(c, nullptr) << error;
    auto* src = dynamic_cast<AudioSource*>(c);
    ASSERT_NE(src, nullptr);
    // Compares pointers: the address in the JSON must give the very clip loaded above, not a
    // second copy.
    EXPECT_EQ(src->clip(), clip) << "the same cached clip";
    EXPECT_TRUE(src->loop());
    EXPECT_FLOAT_EQ(src->volume(), 0.5f);
    // Written back, the clip becomes its address again, so the output can serve as input.
    EXPECT_EQ(ComponentRegistry::Instance().FieldsToJson(*src)["clip"], "Sound/SE/tone");
    fs::remove_all(root);
}

}  // namespace
