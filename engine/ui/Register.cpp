/*
 * Ties the UI types to the content system: component classes are registered under string names,
 * and sprites and fonts get functions that load them from a file path. The loaders run later, when
 * an asset is requested, and pass failures back through their result and the error string.
 */
#include "tarn/engine/ui/Register.h"

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/CanvasScaler.h"
#include "tarn/engine/ui/Font.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/InputField.h"
#include "tarn/engine/ui/LayoutGroup.h"
#include "tarn/engine/ui/RectMask2D.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/SafeArea.h"
#include "tarn/engine/ui/ScrollRect.h"
#include "tarn/engine/ui/Slider.h"
#include "tarn/engine/ui/Sprite.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/engine/ui/TextOffsetAnimation.h"
#include "tarn/engine/ui/Toggle.h"
#include "tarn/engine/ui/VectorSprite.h"

namespace Engine {

void RegisterUiComponents() {
    auto& r = ComponentRegistry::Instance();
    // The string is the key a type is registered under and is independent of the class name, so
    // renaming a class need not change it.
    r.Register<RectTransform>("RectTransform");
    r.Register<Canvas>("Canvas");
    r.Register<UI::CanvasScaler>("CanvasScaler");
    r.Register<UI::SafeArea>("SafeArea");
    r.Register<UI::Image>("Image");
    r.Register<UI::TextOffsetAnimation>("TextOffsetAnimation");
    r.Register<UI::Text>("Text");
    r.Register<UI::Button>("Button");
    r.Register<UI::Toggle>("Toggle");
    r.Register<UI::Slider>("Slider");
    r.Register<UI::InputField>("InputField");
    r.Register<UI::ScrollRect>("ScrollRect");
    r.Register<UI::RectMask2D>("RectMask2D");
    r.Register<UI::HorizontalLayoutGroup>("HorizontalLayoutGroup");
    r.Register<UI::VerticalLayoutGroup>("VerticalLayoutGroup");
    r.Register<UI::ContentSizeFitter>("ContentSizeFitter");
    r.Register<UI::LayoutElement>("LayoutElement");

    // "name.sprite.json" files describe pictures drawn from shapes; anything else is a PNG.
    Assets::RegisterLoader<Sprite>([](const std::string& file, std::string& error) {
        constexpr std::string_view kVector = ".sprite.json";
        // The length test must come first because the subtraction is unsigned and would wrap.
        // "a.png" has 5 characters against the suffix's 12 and stops there; "icon.sprite.json" has
        // 16 and is compared from index 4.
        bool vector = file.size() >= kVector.size() && file.compare(file.size() - kVector.size(), kVector.size(), kVector) == 0;
        return vector ? VectorSprite::LoadFile(file, error) : Sprite::LoadFile(file, error);
    });
    Assets::RegisterLoader<Font>([](const std::string& file, std::string& error) -> std::shared_ptr<Font> {
        auto font = Font::LoadFile(file, error);
        // A font from content still needs the characters it lacks (Japanese labels in a Latin font).
        if (font) {
            // Looked up at each load, not at registration, so a font gets whichever default exists
            // when it is loaded.
            if (auto def = FontLibrary::DefaultFont()) {
                font->AddFallback(def);
                // Added after the default itself, which keeps the default ahead of its own
                // fallbacks.
                for (auto& f : def->fallbacks()) font->AddFallback(f);
            }
        }
        return font;
    });
}

}  // namespace Engine
