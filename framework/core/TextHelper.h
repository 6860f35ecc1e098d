#pragma once
#include <functional>
#include <string>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/GameObject.h"

namespace QV::Text {

// Fills the UI text element on its object from the text table once, when it starts.
class TextHelper : public Engine::Component {
public:
    // Puts a text into the UI text element of an object; false when the object has none. Set by
    // the module that owns the UI text component.
    using TextWriter = std::function<bool(Engine::GameObject&, const std::string&)>;
    static void SetTextWriter(TextWriter writer);

    const std::string& TextName() const { return textName; }
    void SetTextName(std::string name) { textName = std::move(name); }

    template <class V>
    void VisitFields(V& v) {
        v("textName", textName);
    }

protected:
    void Start() override;

private:
    std::string textName;
};

}  // namespace QV::Text
