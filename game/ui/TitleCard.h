#pragma once
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/ui/Graphic.h"

namespace Tarn {

// The title shown at start-up. It stays over the scene changes behind it for at least
// `minSeconds`, and for as long as the game is still loading, then fades into the game over
// `fadeSeconds` (everything drawn under it loses its opacity together) and goes away. So the
// player never sees a half-built scene, the sky without a stage, or a flash between the two.
class TitleCard : public Engine::Component {
public:
    // The game is on screen (called by the main game once its first stage is set up).
    static void LoadingDone();
    // Whether a title card is shown now (fading included).
    static bool IsShowing();

    template <class V>
    void VisitFields(V& v) {
        v("minSeconds", minSeconds);
        v("fadeSeconds", fadeSeconds);
    }

    float Opacity() const { return opacity; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetOpacity(float value);

    float minSeconds = 1.f;
    float fadeSeconds = 0.4f;
    double shownAt = 0;
    double fadeFrom = -1;
    float opacity = 1.f;
    struct Part {
        Engine::Ref<Engine::UI::Graphic> graphic;
        float alpha;
    };
    std::vector<Part> parts;
};

}  // namespace Tarn
