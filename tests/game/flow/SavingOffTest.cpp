/*
 * Checks that progress survives when the save cannot be written, and that the player is told of it
 * by a single popup. Both tests store three clears, end the first runtime, then play on in a new
 * runtime on the same folder inside a helper that takes writing away. Failures in there come back
 * as a return code, 0 for success, with a different number for each check. Afterwards the parent
 * restarts once more and reads what really reached the disk.
 */
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/game/data/UserSaveData.h"
#include "tarn/game/flow/GameManager.h"
#include "tarn/game/flow/MainGameModel.h"
#include "tarn/game/ui/PopupManager.h"
#include "tarn/tests/engine/platform/ChildProcess.h"

using namespace Tarn;

namespace {

// The popups open in the layer, and whether the one message says saving is off.
int OpenPopups() {
    // Gives -1 when there is no popup layer, so a missing layer cannot pass for "no popup open".
    PopupManager* popups = PopupManager::Instance();
    return popups && popups->PopupHolder() ? popups->PopupHolder()->childCount() : -1;
}

bool ToldSavingIsOff() {
    PopupManager* popups = PopupManager::Instance();
    // Exactly one child is required, so a second message fails this check even if the first has
    // the right text.
    if (!popups || !popups->PopupHolder() || popups->PopupHolder()->childCount() != 1) return false;
    auto* message = popups->PopupHolder()->GetChild(0)->Find("Panel/Message");
    auto* text = message ? message->gameObject()->GetComponent<Engine::UI::Text>() : nullptr;
    return text && text->text() == GameManager::SavingOffMessage;
}

}  // namespace

class SavingOffTest : public FlowFixture {
protected:
    // A new runtime of the game on the same data folder, as the next start of the game.
    std::unique_ptr<Engine::Runtime> Restart() {
        // The shared data folder is what carries the progress from one runtime to the next.
        Engine::RuntimeOptions o;
        o.contentPath = std::string(TARN_SOURCE_DIR) + "/content";
        o.dataPath = dataDir.string();
        auto next = std::make_unique<Engine::Runtime>(o);
        Tarn::InstallGame(*next);
        return next;
    }
    void Steps(Engine::Runtime& r, int n) {
        for (int i = 0; i < n; ++i) r.Step(1 / 60.f);
    }
};

TEST_F(SavingOffTest, AReadOnlyDataFolderStillShowsTheStoredClearsAndTellsThePlayerOnce) {
    rt->StartFirstScene("Sandbox");
    GameManager::Instance()->GetUserSaveData()->SetClearCount(3);
    ASSERT_TRUE(GameManager::Instance()->GetUserSaveData()->Save());
    rt.reset();

    int result = TestFs::RunWithoutWriteAccess(dataDir.string(), [&] {
        auto next = Restart();
        next->StartFirstScene("Sandbox");
        MainGameModel* model = MainGameModel::Instance();
        model->StartGame();
        // Three stored clears lead to stage 4, so an unreadable save shows up here.
        if (model->Stage()->Id() != 4) return 1;  // before, stage 1 with no clears
        Steps(*next, 3);
        if (!ToldSavingIsOff()) return 2;
        model->EndGame();  // this save fails too, and is not told again
        Steps(*next, 3);
        if (OpenPopups() != 1) return 3;
        // The clear just made counts in memory, 3 + 1 = 4, although it could not be written.
        if (GameManager::Instance()->GetUserSaveData()->ClearCount() != 4) return 4;  // play goes on
        return 0;
    });
    EXPECT_EQ(result, 0);
    rt = Restart();
    EXPECT_EQ(UserSaveData::Load().ClearCount(), 3) << "the stored progress is as it was";
}

TEST_F(SavingOffTest, AFullDiskAtSaveTimeIsToldOnceAndSavingResumes) {
    rt->StartFirstScene("Sandbox");
    GameManager::Instance()->GetUserSaveData()->SetClearCount(3);
    ASSERT_TRUE(GameManager::Instance()->GetUserSaveData()->Save());
    rt.reset();

    int result = TestFs::RunInChild([&] {
        auto next = Restart();
        next->StartFirstScene("Sandbox");
        MainGameModel* model = MainGameModel::Instance();
        model->StartGame();
        Steps(*next, 3);
        if (OpenPopups() != 0) return 1;  // saving works: nothing to tell
        // A write over the file size limit raises SIGXFSZ, which ends the process by default;
        // ignored, the write fails with an error the game can handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // Lowers the soft limit to 0 and keeps the hard one, since an unprivileged process may
        // raise its soft limit again but not its hard limit.
        rlimit full{0, old.rlim_max};
        if (setrlimit(RLIMIT_FSIZE, &full) != 0) return 101;
        model->EndGame();
        Steps(*next, 3);
        if (!ToldSavingIsOff()) return 2;
        if (setrlimit(RLIMIT_FSIZE, &old) != 0) return 102;  // room again
        // The second clear saves with room again and brings the count from 4 to 5, taking the
        // unsaved one along.
        model->EndGame();
        Steps(*next, 3);
        // The popup from the failed save is still the one in the layer: the save that worked added
        // none.
        if (OpenPopups() != 1) return 3;
        if (!Engine::PlayerPrefs::Store().canSave()) return 4;
        return 0;
    });
    EXPECT_EQ(result, 0);
    rt = Restart();
    EXPECT_EQ(UserSaveData::Load().ClearCount(), 5) << "the clear made while the disk was full is saved with the next one";
}
