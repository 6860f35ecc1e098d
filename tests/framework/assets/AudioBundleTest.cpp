/*
 * Packs one long and one short sound into a bundle in memory and checks that loading them gives
 * the right state, length and samples. The long one is compared with the same bytes decoded
 * without a bundle. At the end a bundle is unloaded right after its music was requested.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tarn/engine/audio/AudioClip.h"
#include "tarn/engine/audio/AudioFile.h"
#include "tarn/engine/bundle/AssetBundle.h"
#include "tarn/engine/bundle/AssetBundleFormat.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/assets/Register.h"

using namespace Engine;

namespace {

Bytes ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Music in a bundle decodes beside the game as the game's own music does; short sounds at once.
// The bundle may go, with its objects, while the music still decodes.
TEST(AudioBundle, MusicDecodesInTheBackgroundAndEffectsAtOnce) {
    const Bytes music = ReadAll(std::filesystem::path(TARN_BUILD_CONTENT_DIR) / "Sound/BGM/BGM.ogg");
    // Smaller music would not reach the background path that this test is about.
    ASSERT_GT(music.size(), AudioClip::kBackgroundBytes) << "build tarn_sounds";
    // 4800 samples on one channel at 48000 a second make a tenth of a second.
    const Bytes effect = AudioFile::EncodeWav16(std::vector<float>(4800, 0.25f), 1, 48000);
    AssetBundleWriter w("sound");
    std::string error;
    ASSERT_TRUE(w.Add("Sound/BGM/BGM", AssetKind::AudioClip, music, error)) << error;
    ASSERT_TRUE(w.Add("Sound/SE/bill", AssetKind::AudioClip, effect, error)) << error;
    const Bytes file = w.Build();

    Runtime rt;
    QV::AssetBundle::RegisterAssetBundleDecoders();
    auto reference = AudioClip::LoadFromMemory(music, "BGM", &error);
    ASSERT_TRUE(reference) << error;

    auto bundle = AssetBundle::LoadFromMemory(file, &error);
    ASSERT_TRUE(bundle) << error;
    auto bill = bundle->LoadAsset<AudioClip>("Sound/SE/bill");
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->loadState(), AudioDataLoadState::Loaded);
    EXPECT_EQ(bill->samples(), 4800);
    auto bgm = bundle->LoadAsset<AudioClip>("Sound/BGM/BGM");
    ASSERT_TRUE(bgm);
    EXPECT_EQ(bgm->Name(), "BGM");
    EXPECT_EQ(bgm->samples(), reference->samples()) << "its length is known at once";
    // Decoding has to be finished before the samples can be compared, while the length above is
    // checked without waiting.
    EXPECT_EQ(bgm->WaitForLoad(), AudioDataLoadState::Loaded);
    EXPECT_EQ(bgm->data(), reference->data());

    auto again = AssetBundle::LoadFromMemory(file, &error);
    ASSERT_TRUE(again) << error;
    bundle->Unload(true);
    // Nobody waits for this clip, so the unload that follows can arrive during its decoding. The
    // handle itself stays valid after Unload(true), but its object is no longer alive. Letting go
    // of the last reference must work in that state too.
    auto dropped = again->LoadAsset<AudioClip>("Sound/BGM/BGM");
    ASSERT_TRUE(dropped);
    again->Unload(true);
    EXPECT_FALSE(dropped->IsAlive());
    dropped.reset();
}

}  // namespace
