#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tarn/engine/core/Math.h"
#include "tarn/engine/ui/TextAnchor.h"

namespace Engine {
class Camera;
class RectTransform;
class Sprite;
namespace UI {
class Button;
class Image;
class InputField;
class Slider;
class Text;
}  // namespace UI
}  // namespace Engine

namespace Samples {

// The few widgets every sample screen is made of, so that a sample's own file shows only what it
// teaches. A page is one centred column on a canvas sized for a phone held upright (720x1280
// units, shrunk to fit a landscape screen), with a title, a "Samples" button back to the menu and
// rows added top to bottom.
class SamplePage {
public:
    // Builds the canvas in the active scene in front of `camera` (none: an overlay). A page
    // shorter than the screen leaves the 3D scene below it in view.
    SamplePage(const std::string& title, const std::string& teaches, Engine::Camera* camera = nullptr,
               float pageHeight = 1260);

    Engine::UI::Text* Label(const std::string& text, int size = 26, float height = 40);
    // A label whose text wraps over several lines: results, cipher texts, errors.
    Engine::UI::Text* Paragraph(const std::string& text, float height, int size = 22);
    Engine::UI::InputField* Field(const std::string& placeholder, const std::string& text = {});
    Engine::UI::Button* Button(const std::string& caption, std::function<void()> onClick, float height = 64);
    // Two buttons side by side.
    std::pair<Engine::UI::Button*, Engine::UI::Button*> Buttons(const std::string& left, std::function<void()> onLeft,
                                                                const std::string& right, std::function<void()> onRight);
    // A button with a note beside it (a list of things to open).
    Engine::UI::Button* ButtonWithNote(const std::string& caption, const std::string& note, std::function<void()> onClick,
                                       float height = 58);
    // A row of equally wide buttons with smaller captions (a choice among several).
    std::vector<Engine::UI::Button*> ButtonRow(const std::vector<std::pair<std::string, std::function<void()>>>& buttons,
                                               float height = 52, int captionSize = 20);
    // A horizontal bar filled from 0 to 1.
    Engine::UI::Image* ProgressBar();
    Engine::UI::Slider* Slider(float min, float max, float value);
    // An empty row of `height` units to place something of one's own in.
    Engine::RectTransform* Space(float height);

    Engine::RectTransform* column() const { return column_; }
    Engine::RectTransform* canvas() const { return canvas_; }

    static const Engine::Color Ink;
    static const Engine::Color Muted;
    static const Engine::Color Good;
    static const Engine::Color Bad;

private:
    Engine::RectTransform* Row(const char* name, float height);
    Engine::RectTransform* canvas_ = nullptr;
    Engine::RectTransform* column_ = nullptr;
    std::shared_ptr<Engine::Sprite> panel_, button_, back_, fill_, handle_;
};

// "<color=#...>text</color>" in the page's colours.
std::string Colored(const std::string& text, const Engine::Color& color);

}  // namespace Samples
