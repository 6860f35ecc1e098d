#pragma once
#include <string>

#include "tarn/engine/rx/Disposable.h"

namespace Engine {
class Camera;
class Canvas;
}  // namespace Engine

namespace Engine::UI {

class Button;
class Image;
class InputField;
class ScrollRect;
class Slider;
class Text;
class Toggle;

// A canvas showing every widget with the UI art: a button that counts clicks, a toggle, a slider,
// an input field, a progress bar, a scroll view of item rows with their icons, rich-text colour
// tags and Japanese labels; plus an immediate-mode window. The ui demo shows it and tests take
// its picture. Sprites come from <contentRoot>/ui/sprites (plain colours when they are missing).
struct UiGallery {
    Canvas* canvas = nullptr;
    Button* button = nullptr;
    Text* clicksLabel = nullptr;
    Toggle* toggle = nullptr;
    Slider* slider = nullptr;
    Text* sliderLabel = nullptr;
    InputField* inputField = nullptr;
    Image* progress = nullptr;
    ScrollRect* scroll = nullptr;
    Text* japanese = nullptr;
    Disposable gui;  // the immediate-mode window; dispose to close it

    // Builds it in the current runtime's active scene. With a camera the canvas lies in front of
    // it (screen space - camera); without, it is an overlay.
    static UiGallery Build(const std::string& contentRoot, Camera* uiCamera = nullptr);
};

}  // namespace Engine::UI
