/*
 * Start turns the catalog into a list of buttons with notes. A click either loads the sample's
 * scene or, where that cannot be done here, writes the command to use into hint_ and the line
 * under the list.
 */
#include "tarn/app/samples/SampleMenu.h"

#include "tarn/app/samples/SampleCatalog.h"
#include "tarn/app/samples/SampleKit.h"
#include "tarn/app/samples/ToolProcess.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Scene.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/ui/Text.h"

namespace Samples {

void SampleMenu::Start() {
    SamplePage page("Samples", "Each sample shows one piece of the framework doing its real job. "
                               "Open one with its button, or with tarn --demo NAME.",
                    Engine::FindObjectOfType<Engine::Camera>());
    for (const SampleInfo& s : Catalog()) {
        if (s.name == "menu") continue;
        // Copied so that the click handler holds its own strings after the loop has moved on.
        std::string scene = s.scene, name = s.name;
        const bool runsHere = !s.desktopOnly || ToolProcess::Supported();
        page.ButtonWithNote(name, s.shows + (s.desktopOnly ? " (desktop)" : ""), [this, scene, name, runsHere] {
            // Tested before the scene name, because a desktop-only sample may well have a scene
            // that must not be opened here.
            if (!runsHere) {
                // The same words as the browser page's for ?demo=NAME.
                hint_ = "The " + name + " sample runs only in the desktop program: tarn --demo " + name;
                if (Engine::UI::Text* t = hintLabel_.Get()) t->SetText(hint_);
                return;
            }
            if (!scene.empty()) {
                Engine::SceneManager::LoadScene(scene);
                return;
            }
            hint_ = "The " + name + " demo runs in a program of its own: tarn --demo " + name;
            if (Engine::UI::Text* t = hintLabel_.Get()) t->SetText(hint_);
        });
    }
    // Made after the loop so that it lies below the buttons. The handlers read hintLabel_ when
    // clicked, not when created, so they find it set.
    hintLabel_ = Engine::Ref<Engine::UI::Text>(page.Label("", 22, 34));
}

}  // namespace Samples
