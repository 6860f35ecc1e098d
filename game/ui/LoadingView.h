#pragma once
#include <memory>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/ui/Text.h"

namespace Tarn {

// The view that covers a scene change: shown and hidden by the scene loader, or shown for a set
// time with a row of dots that grows every half second.
class LoadingView : public Engine::Component {
public:
    static constexpr float DotInterval = 0.5f;

    // Shows the view until HideLoading.
    void ShowLoading();
    // Hides the view; a timed showing still running ends here.
    void HideLoading();
    bool IsShowing() const { return showing; }

    // Shows the view for `loadingTime` seconds with the dots running, then hides it. The stream
    // gives one value and completes when that showing ends (also to a subscriber that comes after
    // the end, and when the view is hidden or destroyed sooner). A new timed showing ends the
    // previous one.
    Engine::Observable<Engine::Unit> ShowLoading(float loadingTime);

    template <class V>
    void VisitFields(V& v) {
        v("loadingAnimationText", loadingAnimationText);
    }

protected:
    void OnDestroy() override;

private:
    // The end of one timed showing, kept for subscribers that come late.
    struct TimedRun {
        bool ended = false;
        std::vector<Engine::Observer<Engine::Unit>> waiting;
        void End();
    };

    void Tick(long tick, float loadingTime);
    void EndTimedRun();

    Engine::Ref<Engine::UI::Text> loadingAnimationText;
    bool showing = false;
    int dotCount = 1;
    Engine::Disposable timer;
    std::shared_ptr<TimedRun> run;
};

}  // namespace Tarn
