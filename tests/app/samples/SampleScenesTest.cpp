// Each sample opened headless as `tarn --demo NAME` opens it, driven through its buttons or
// its own calls, checking what its screen claims.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tarn/app/samples/AnimationPreview.h"
#include "tarn/app/samples/AssetSample.h"
#include "tarn/app/samples/CipherSample.h"
#include "tarn/app/samples/NetworkSample.h"
#include "tarn/app/samples/ParticleSample.h"
#include "tarn/app/samples/QualitySample.h"
#include "tarn/app/samples/RampSample.h"
#include "tarn/app/samples/SampleCatalog.h"
#include "tarn/app/samples/SampleMenu.h"
#include "tarn/app/samples/SecureSaveSample.h"
#include "tarn/app/samples/ShopSample.h"
#include "tarn/app/samples/TextAnimationSample.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Scene.h"
#include "tarn/engine/net/Reachability.h"
#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/engine/render/Material.h"
#include "tarn/engine/render/ParticlePool.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/engine/render/QualitySettings.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/framework/devtools/DevicePerformanceChecker.h"
#include "tarn/game/GameSetup.h"
#include "tarn/game/stage/PlayerController.h"

namespace {

// Gives each test its own data folder and a runtime that exists only once Open is called. Tests
// drive time themselves, through the runtime's step calls or StepUntil; nothing advances between
// them.
class SampleScene : public ::testing::Test {
protected:
    // A failed ASSERT in here leaves only this function, not the test that called it, so callers
    // check what they find before using it. Components are registered before the scene starts,
    // because loading the scene has to be able to create them.
    void Open(const std::string& name) {
        const Samples::SampleInfo* info = Samples::FindSample(name);
        ASSERT_TRUE(info && !info->scene.empty()) << name;
        Tarn::RegisterGameComponents();
        Samples::RegisterSampleComponents();
        Engine::RuntimeOptions o;
        o.contentPath = std::string(TARN_SOURCE_DIR) + "/content";
        o.dataPath = dataDir;
        o.screenWidth = 720;
        o.screenHeight = 1280;
        // The new runtime is built before the assignment destroys an old one, so a test that opens
        // several scenes resets rt in between.
        rt = std::make_unique<Engine::Runtime>(o);
        Engine::Content::Install(*rt, o.contentPath);
        ASSERT_TRUE(rt->StartFirstScene(info->scene));
        rt->StepFrames(2);
    }
    // Steps frames, with a little real time between them for a child process, until `done`
    // holds; false after a generous bound, so a broken exchange fails instead of hanging.
    bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
        // A steady clock, so a change to the system time can neither cut the wait short nor
        // stretch it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the first step: if it already holds, no frame runs.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // Each pass adds 1/60 s of game time but may take little more than the 2 ms sleep, so
            // game time can run well ahead of real time. The limit counts real time, which is what
            // a child process needs.
            rt->Step(1 / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    template <class T>
    T* Find() {
        return Engine::FindObjectOfType<T>();
    }
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders.
        // Ids get reused, so a folder left by a run that died is cleared first.
        dataDir = std::filesystem::temp_directory_path() / ("tarn-samples-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
    }
    void TearDown() override {
        // The runtime goes before the folder it was given for its data, so its shutdown still
        // finds the folder there.
        rt.reset();
        std::filesystem::remove_all(dataDir);
    }
    std::filesystem::path dataDir;
    std::unique_ptr<Engine::Runtime> rt;
};

TEST_F(SampleScene, EveryCatalogueSceneOpensAndTheMenuListsEverySample) {
    for (const Samples::SampleInfo& s : Samples::Catalog()) {
        if (s.scene.empty()) continue;
        SCOPED_TRACE(s.name);
        Open(s.name);
        // Closes this scene's runtime before the next Open builds another.
        rt.reset();
    }
    Open("menu");
    ASSERT_TRUE(Find<Samples::SampleMenu>());
    // Every sample but the menu has a button captioned with its name.
    int buttons = 0;
    for (auto* b : rt->FindObjectsOfType<Engine::UI::Button>()) (void)b, ++buttons;
    // A lower bound: the menu may have other buttons besides those for the samples.
    EXPECT_GE(buttons, static_cast<int>(Samples::Catalog().size()) - 1);
}

TEST_F(SampleScene, CipherRoundTripAndWrongKeyOrDamageShowTheError) {
    Open("cipher");
    auto* c = Find<Samples::CipherSample>();
    ASSERT_TRUE(c);
    c->SetInput("attack at dawn", "0123456789abcdef0123456789abcdef");
    c->Encrypt();
    EXPECT_FALSE(c->aesText().empty());
    // Both results come from the same text and key, so equal output would mean that one cipher was
    // being shown twice.
    EXPECT_NE(c->aesText(), c->rijndaelText());
    EXPECT_EQ(c->hmacText().size(), 64u);
    c->Decrypt();
    EXPECT_NE(c->resultLine().find("AES: attack at dawn"), std::string::npos) << c->resultLine();
    EXPECT_NE(c->resultLine().find("Rijndael: attack at dawn"), std::string::npos);
    EXPECT_EQ(c->resultLine().find("mismatch"), std::string::npos);

    // There is no new Encrypt, so Decrypt works on the earlier output with a key that differs in
    // its last character.
    c->SetInput("attack at dawn", "0123456789abcdef0123456789abcdeX");  // same length, wrong
    c->Decrypt();
    EXPECT_NE(c->resultLine().find("HMAC mismatch"), std::string::npos) << c->resultLine();
    // A key of the wrong length gets its own message, apart from the mismatch of a well-formed but
    // wrong key.
    c->SetInput("attack at dawn", "short key");
    c->Decrypt();
    EXPECT_NE(c->resultLine().find("Cannot decrypt"), std::string::npos) << c->resultLine();

    // The right key is put back first, so the mismatch can come only from the damage.
    c->SetInput("attack at dawn", "0123456789abcdef0123456789abcdef");
    c->Damage();
    c->Decrypt();
    EXPECT_NE(c->resultLine().find("HMAC mismatch"), std::string::npos) << c->resultLine();
    // The error has to replace the plaintext, not appear beside it.
    EXPECT_EQ(c->resultLine().find("AES: attack at dawn"), std::string::npos);
}

TEST_F(SampleScene, PasswordSaveRefusesAWrongPasswordAndKeepsTheRecord) {
    Open("secure-save");
    auto* s = Find<Samples::SecureSaveSample>();
    ASSERT_TRUE(s);
    s->SetPassword("correct horse");
    s->SetNote("the treasure is north");
    ASSERT_TRUE(s->Save());
    // Kept to compare with after the refused save, to show that the record did not change at all.
    const std::string stored = Engine::PlayerPrefs::GetString(Samples::SealedNote::SaveDataKey());
    ASSERT_FALSE(stored.empty());
    // The note must not be readable in the stored string.
    EXPECT_EQ(stored.find("treasure"), std::string::npos);

    s->SetPassword("wrong horse");
    EXPECT_FALSE(s->Open());
    EXPECT_NE(s->status().find("Wrong password"), std::string::npos) << s->status();
    s->SetNote("overwritten");
    EXPECT_FALSE(s->Save());  // not opened with this password: nothing is replaced
    EXPECT_EQ(Engine::PlayerPrefs::GetString(Samples::SealedNote::SaveDataKey()), stored);

    s->SetPassword("correct horse");
    EXPECT_TRUE(s->Open());
    // Opening gives back the first note, though "overwritten" was set in between: the text came
    // from the record and not from the input field.
    EXPECT_EQ(s->openedNote(), "the treasure is north");
}

TEST_F(SampleScene, NetworkCommandsReachTheDevServerAndAStoppedServerReachesTheHandler) {
    using State = Samples::NetworkSample::StepState;
    Open("network");
    auto* n = Find<Samples::NetworkSample>();
    ASSERT_TRUE(n);
    auto allDone = [n] {
        for (const auto& s : n->steps())
            if (s.state != State::Done) return false;
        return true;
    };
    // It starts its own server (none answers on the configured port here) and runs the commands.
    ASSERT_TRUE(StepUntil(allDone)) << n->serverLine();
    // The later steps stop and restart the server, which needs the sample to be running its own.
    ASSERT_TRUE(n->ownsServer());
    EXPECT_NE(n->steps()[0].detail.find("ep_api http://127.0.0.1:" + std::to_string(n->port())), std::string::npos);
    EXPECT_NE(n->steps()[1].detail.find("new account uid"), std::string::npos);
    EXPECT_NE(n->sessionLine().find("session id "), std::string::npos);
    // The label is there even without a session, so finding it proves nothing until the "none"
    // form is ruled out as well.
    EXPECT_EQ(n->sessionLine().find("session id none"), std::string::npos) << n->sessionLine();
    EXPECT_NE(n->sessionLine().find("(saved)"), std::string::npos);

    n->StopServer();
    // Makes sure that nothing else answers on the port, or the next run would succeed instead of
    // failing.
    EXPECT_FALSE(Samples::ToolProcess::AnswersOnLoopback(n->port()));
    n->Run();
    ASSERT_TRUE(StepUntil([n] { return n->errorPending(); })) << n->errorLine();
    EXPECT_NE(n->errorLine().find("gate/open failed: level Warning (1)"), std::string::npos) << n->errorLine();
    EXPECT_NE(n->errorLine().find("after 2 retries"), std::string::npos) << n->errorLine();
    // The step stays undecided while the error waits for an answer. GiveUp below turns it into
    // Failed, and Retry further down lets it finish.
    EXPECT_EQ(n->steps()[0].state, State::Sending);  // held by the handler
    n->GiveUp();
    // The answer takes effect in the frame after it is given.
    rt->StepFrames(1);
    EXPECT_EQ(n->steps()[0].state, State::Failed);
    EXPECT_NE(n->steps()[0].detail.find("Warning"), std::string::npos);

    // The retry the handler offers, once a server is back.
    n->Run();
    ASSERT_TRUE(StepUntil([n] { return n->errorPending(); }));
    n->StartServer();
    // Retry has to wait for the server to be ready, or it could fail again just because the
    // process is still starting.
    ASSERT_TRUE(StepUntil([n] { return n->serverReady(); })) << n->serverLine();
    n->Retry();
    ASSERT_TRUE(StepUntil([n] { return n->steps()[0].state == State::Done; })) << n->steps()[0].detail;
    // A successful retry also clears the error that was waiting.
    EXPECT_FALSE(n->errorPending());
}

TEST_F(SampleScene, BundleLoadsWithProgressThenFromTheCacheAndFailsWithTheServerGone) {
    Open("assets");
    auto* a = Find<Samples::AssetSample>();
    ASSERT_TRUE(a);
    // It publishes the bundles, serves them and runs once by itself.
    ASSERT_TRUE(StepUntil([a] { return a->runs() == 1 && !a->running(); })) << a->statusLine();
    ASSERT_EQ(a->error(), "");
    EXPECT_FALSE(a->lastRunCached());
    ASSERT_FALSE(a->progress().empty());
    EXPECT_EQ(a->progress().back(), 1.f);
    // Sorted values mean that progress never goes backwards; together with the final 1 above, the
    // bar only fills.
    EXPECT_TRUE(std::is_sorted(a->progress().begin(), a->progress().end()));
    ASSERT_TRUE(a->texture());
    EXPECT_EQ(a->texture()->width(), 128);
    ASSERT_TRUE(a->instance());
    EXPECT_EQ(a->instance()->Name(), "Lantern");

    a->Run();
    // StepUntil tests before it steps, so this relies on running() being true by the time Run
    // returns. Otherwise the checks below would read the first run's results.
    ASSERT_TRUE(StepUntil([a] { return !a->running(); }));
    EXPECT_EQ(a->error(), "");
    EXPECT_TRUE(a->lastRunCached());
    // A cached load reports completion once, with no steps on the way.
    EXPECT_EQ(a->progress(), std::vector<float>{1.f});
    EXPECT_TRUE(a->texture() && a->instance());

    // Makes the network count as reachable whatever the machine has, so the failure below comes
    // from the stopped server.
    Engine::Reachability::SetOverride(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    a->StopServer();
    a->Run();
    ASSERT_TRUE(StepUntil([a] { return !a->running(); }));
    EXPECT_EQ(a->error(), "the manifest: NotFound");
    // The texture from the earlier runs must be let go, so that a failed run does not show old
    // content.
    EXPECT_FALSE(a->texture());
    // The override is static and would carry over into later tests in the same process.
    Engine::Reachability::SetOverride(std::nullopt);
}

TEST_F(SampleScene, ThePresenterUpdatesTheViewFromTheModel) {
    Open("shop");
    auto* shop = Find<Samples::ShopSample>();
    ASSERT_TRUE(shop && shop->view());
    Samples::ShopView* view = shop->view();
    EXPECT_EQ(view->coinsText(), "Coins: 40");
    EXPECT_EQ(view->potionsText(), "Potions: 0");
    // A change made on the model alone reaches the view.
    shop->model().Earn(5);
    EXPECT_EQ(view->coinsText(), "Coins: 45");
    // The view's button goes to the model through the presenter, and back.
    view->buyButton()->Press();
    // The purchase takes 45 coins down to 15, so a potion costs 30.
    EXPECT_EQ(shop->model().Potions(), 1);
    EXPECT_EQ(view->coinsText(), "Coins: 15");
    EXPECT_EQ(view->potionsText(), "Potions: 1");
    // 15 coins do not cover another one, so the button is off, and pressing it anyway must not
    // reach the model.
    EXPECT_FALSE(view->buyButton()->interactable());
    view->buyButton()->Press();
    EXPECT_EQ(shop->model().Potions(), 1);
    view->earnButton()->Press();
    view->earnButton()->Press();
    // Two presses bring 15 to 35, 10 each, which is enough for a potion again and turns the button
    // back on.
    EXPECT_EQ(view->coinsText(), "Coins: 35");
    EXPECT_TRUE(view->buyButton()->interactable());
}

TEST_F(SampleScene, TextAnimationsRunCharacterByCharacterAndEnd) {
    Open("text");
    auto* t = Find<Samples::TextAnimationSample>();
    ASSERT_TRUE(t && t->counter());
    Engine::UI::TextOffsetAnimation* pop = t->counter();
    // Early on the first character has started and the last not yet.
    const auto first = pop->PoseAt(0.1f, 0, 3), last = pop->PoseAt(0.1f, 2, 3);
    // The arguments of PoseAt are the time, the character's index and the number of characters, so
    // this compares the first and last of three at the same moment.
    EXPECT_GT(first.scale, 0.f);
    EXPECT_EQ(last.scale, 0.f);
    // The total duration covers the last character's delay too: at exactly that time it has
    // reached full size.
    EXPECT_FLOAT_EQ(pop->PoseAt(pop->TotalDuration(3), 2, 3).scale, 1.f);
    // A little past the end, so rounding in the frame steps cannot leave the animation just short
    // of it.
    rt->StepSeconds(pop->TotalDuration(3) + 0.1f);
    EXPECT_FALSE(pop->isPlaying());
    EXPECT_TRUE(t->wave()->isPlaying());  // looping
    t->ReplayAll();
    EXPECT_TRUE(pop->isPlaying());
}

TEST_F(SampleScene, ParticleEffectsComeBackToThePoolAndAreReused) {
    Open("particles");
    auto* p = Find<Samples::ParticleSample>();
    ASSERT_TRUE(p && p->burst());
    rt->StepSeconds(4.f);  // a burst every 0.4 s, each about a second long
    Engine::ParticlePool& pool = Engine::ParticlePool::Get();
    // Bursts may be playing or waiting at this moment, so the two counts are added.
    EXPECT_GT(pool.idleCount(p->burst()) + pool.playingCount(), 0);
    // A new burst every 0.4 s with a life of about 1 s means some three at once, so four objects
    // are enough if they are reused. Without reuse the count would follow the number of bursts,
    // about 4 / 0.4 = 10.
    EXPECT_LE(p->made(), 4);  // ten or so bursts played from a few objects
    Engine::GameObject* trail = p->PlayOnMover();
    ASSERT_TRUE(trail);
    EXPECT_TRUE(trail->activeSelf());
    rt->StepSeconds(3.f);
    // The object is switched off, not destroyed, so the pointer can still be read here.
    EXPECT_FALSE(trail->activeSelf());  // ended and back in the pool
}

TEST_F(SampleScene, AnimationPreviewReachesAndKeepsEveryStateOfBothModels) {
    Open("animation");
    auto* p = Find<Samples::AnimationPreview>();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->models().size(), 2u);
    EXPECT_EQ(p->models()[0].states, (std::vector<std::string>{"Idle", "Run", "CarSiting"}));
    EXPECT_EQ(p->models()[1].states.size(), 5u);
    for (std::size_t m = 0; m < p->models().size(); ++m) {
        const auto& model = p->models()[m];
        ASSERT_TRUE(model.animator) << model.label;
        // With no player controller on the model, the state changes come from the preview's own
        // Select.
        EXPECT_FALSE(model.animator->gameObject()->GetComponent<Tarn::PlayerController>()) << "the model only";
        // Every state, and back to the first from each, held for a second (no transition leaves it).
        for (const std::string& state : model.states) {
            // Going back to the first state after each one tests the way out as well as the way
            // in. For the first state itself, it selects the current state again.
            for (const std::string& target : {state, model.states.front()}) {
                SCOPED_TRACE(model.label + " " + target);
                ASSERT_TRUE(p->Select(m, target));
                // A full second gives an unwanted automatic transition time to show itself in the
                // state name below.
                rt->StepSeconds(1.f);
                EXPECT_EQ(model.animator->GetCurrentAnimatorStateInfo(0).name, target);
            }
        }
    }
    // An unknown state name is turned down by the return value.
    EXPECT_FALSE(p->Select(0, "Fly"));

    // The speed reaches both animators; the camera goes round.
    p->SetSpeed(0.5f);
    EXPECT_EQ(p->models()[1].animator->speed(), 0.5f);
    const float before = p->orbitAngle();
    rt->StepSeconds(1.f);
    EXPECT_NE(p->orbitAngle(), before);
}

TEST_F(SampleScene, RampTexturesLoadByAddressOntoTheirMaterials) {
    Open("ramps");
    auto* r = Find<Samples::RampSample>();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->ramps().size(), 2u);
    ASSERT_TRUE(r->ramps()[0] && r->ramps()[1]);
    EXPECT_EQ(r->ramps()[0]->width(), 256);
    ASSERT_TRUE(r->shapes()[1]);
    auto* renderer = r->shapes()[1]->GetComponent<Engine::MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->sharedMaterial());
    // Compares pointers: the material must hold the very texture that was loaded, not an equal
    // copy, and the second ramp must be on the second shape.
    EXPECT_EQ(renderer->sharedMaterial()->mainTexture(), r->ramps()[1]);
}

TEST_F(SampleScene, QualityPageShowsTheTierInForce) {
    Open("quality");
    // Needs the runtime that Open made, but by then the page has already been built. The scene is
    // therefore loaded again below, so that its summary is written under the low tier.
    QV::DevicePerformanceChecker::Decide(Engine::QualityTier::Low, "test", nullptr);
    Engine::SceneManager::LoadScene("Samples/Quality");
    // Lets the requested scene load finish before the new page is looked up.
    rt->StepFrames(2);
    auto* q = Find<Samples::QualitySample>();
    ASSERT_TRUE(q);
    EXPECT_NE(q->summary().find("Tier: low"), std::string::npos) << q->summary();
    EXPECT_NE(q->summary().find("override"), std::string::npos);
    // Puts the default settings back, since the tier is global and would otherwise reach later
    // tests.
    Engine::QualitySettings::SetCurrent({});
}

}  // namespace
