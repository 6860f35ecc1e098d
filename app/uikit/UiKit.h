#pragma once
#include <memory>
#include <string>

#include "tarn/engine/core/Math.h"
#include "tarn/engine/ui/TextAnchor.h"

namespace Engine {
class RectTransform;
class Sprite;
namespace UI {
class Image;
class Text;
class VerticalLayoutGroup;
}  // namespace UI
}  // namespace Engine

// The few calls the demo and sample screens are built from, so that each screen's file reads as
// its layout and nothing else. Every call makes its child under `parent` and returns it.
namespace UiKit {

// The art in <contentRoot>/ui/sprites/<name>.sprite.json; null (a plain colour) with a warning from
// `who` when it cannot be drawn.
std::shared_ptr<Engine::Sprite> LoadSprite(const std::string& contentRoot, const char* name, const char* who);

Engine::RectTransform* Node(Engine::RectTransform* parent, const char* name, Engine::Vector2 anchorMin,
                            Engine::Vector2 anchorMax, Engine::Vector2 pivot, Engine::Vector2 pos, Engine::Vector2 size);
// Fills the parent, inset by `inset` on every side.
Engine::RectTransform* Fill(Engine::RectTransform* parent, const char* name, float inset = 0);

Engine::UI::Image* AddImage(Engine::RectTransform* r, const std::shared_ptr<Engine::Sprite>& sprite, Engine::Color color,
                            bool sliced);
// A label that lets touches through to what lies under it.
Engine::UI::Text* AddText(Engine::RectTransform* r, std::string text, int size, Engine::Color color,
                          Engine::UI::TextAnchor align = Engine::UI::TextAnchor::MiddleLeft);

// Lays the children of `r` out top to bottom at full width, each at its own height.
Engine::UI::VerticalLayoutGroup* Column(Engine::RectTransform* r, Engine::UI::RectOffset padding, float spacing);
// A row of such a column: fixed height, full width.
Engine::RectTransform* Row(Engine::RectTransform* column, const char* name, float height);

}  // namespace UiKit
