#pragma once
#include <functional>
#include <string>

#include "tarn/engine/core/Watch.h"
#include "tarn/engine/ui/InputField.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Slider.h"
#include "tarn/framework/devtools/DebugMenuContentBase.h"

namespace QV {

// How a number row reads, writes and shows its kind of number.
struct DebugMenuIntFormat {
    static constexpr bool WholeNumbers = true;
    static bool Parse(const std::string& text, int& out);
    static std::string Text(int value);
    static int FromSlider(float value);
};
struct DebugMenuFloatFormat {
    static constexpr bool WholeNumbers = false;
    // Finite decimal numbers only: a NaN or an infinity would break the value it tunes.
    static bool Parse(const std::string& text, float& out);
    static std::string Text(float value);  // four decimals
    static float FromSlider(float value) { return value; }
};

// A row with a slider and a text field for one number. The slider's range always includes the
// value read when the row was built; every change is written straight back through the setter,
// once per frame; a typed number outside the range is applied once and then clamped.
template <class T, class Format>
class DebugMenuNumberContent : public DebugMenuContentBase {
public:
    using GetParamDelegate = std::function<T()>;
    using SetParamDelegate = std::function<void(T value)>;

    void Init(const std::string& text, GetParamDelegate getDelegate, SetParamDelegate set, T min, T max) {
        DebugMenuContentBase::Init(text);
        Restart();
        T v = getDelegate ? getDelegate() : T{};
        setDelegate = std::move(set);
        defaultValue = v;
        currentValue = v;
        Engine::UI::Slider* s = slider.Get();
        if (s) {
            s->SetWholeNumbers(Format::WholeNumbers);
            s->SetMinValue(static_cast<float>(v < min ? v : min));
            s->SetMaxValue(static_cast<float>(v > max ? v : max));
            s->SetValue(static_cast<float>(v));
            Keep(s->OnValueChangedAsObservable().Subscribe([this](const float& value) {
                currentValue = Format::FromSlider(value);
            }));
        }
        if (Engine::UI::InputField* field = inputField.Get()) {
            Keep(field->OnEndEditAsObservable().Subscribe([this](const std::string& typed) {
                T parsed{};
                if (Format::Parse(typed, parsed)) currentValue = parsed;
                else if (auto* f = inputField.Get()) f->SetText(Format::Text(currentValue));
            }));
        }
        Keep(Engine::ObserveEveryValueChanged(this, [this] { return currentValue; }).Subscribe([this](const T& value) {
            if (auto* s2 = slider.Get()) s2->SetValue(static_cast<float>(value));
            if (auto* f = inputField.Get()) f->SetText(Format::Text(value));
            if (setDelegate) setDelegate(value);
        }));
    }

    void ResetValue() override {
        if (setDelegate) setDelegate(defaultValue);
        if (auto* s = slider.Get()) s->SetValue(static_cast<float>(defaultValue));
    }

    T DefaultValue() const { return defaultValue; }
    T CurrentValue() const { return currentValue; }
    Engine::UI::Slider* Slider() const { return slider.Get(); }
    Engine::UI::InputField* InputField() const { return inputField.Get(); }

    template <class V>
    void VisitFields(V& v) {
        DebugMenuContentBase::VisitFields(v);
        v("slider", slider);
        v("inputField", inputField);
    }

protected:
    Engine::Ref<Engine::UI::Slider> slider;
    Engine::Ref<Engine::UI::InputField> inputField;
    T defaultValue{};
    T currentValue{};
    SetParamDelegate setDelegate;
};

class DebugMenuIntContent final : public DebugMenuNumberContent<int, DebugMenuIntFormat> {};
class DebugMenuFloatContent final : public DebugMenuNumberContent<float, DebugMenuFloatFormat> {};

}  // namespace QV
