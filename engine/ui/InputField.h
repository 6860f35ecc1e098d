#pragma once
#include <string>

#include "tarn/engine/core/Event.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/engine/ui/Selectable.h"

namespace Engine::UI {

class Text;
class Image;

// A one-line text box. A press focuses it; typed text (the window's text entry events) and the
// editing keys (Backspace, Delete, arrows, Home, End) change it; Return, or a press anywhere
// else, ends the edit; Escape ends it with the text it had when the edit began. Each end of an
// edit is reported with the text.
class InputField final : public Selectable, public IUpdateSelectedHandler, public IPointerClickHandler {
public:
    enum class ContentType { Standard = 0, Alphanumeric = 2, IntegerNumber = 3, DecimalNumber = 4, Password = 7 };

    InputField() = default;

    const std::string& text() const { return text_; }
    // Sets the text (cut to what the content type and limit allow) and reports the change.
    void SetText(const std::string& t) { Set(t, true); }
    void SetTextWithoutNotify(const std::string& t) { Set(t, false); }
    Text* textComponent() const;
    void SetTextComponent(Text* t);
    Graphic* placeholder() const;
    void SetPlaceholder(Graphic* g);
    ContentType contentType() const { return contentType_; }
    void SetContentType(ContentType t);
    // 0: no limit. Counted in characters.
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int n);
    bool readOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    const Color& caretColor() const { return caretColor_; }
    void SetCaretColor(const Color& c) { caretColor_ = c; }

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // Character index of the caret.
    int caretPosition() const { return caret_; }
    void SetCaretPosition(int index);

    Event<const std::string&>& onValueChanged() { return onValueChanged_; }
    Event<const std::string&>& onEndEdit() { return onEndEdit_; }
    // The current text at once, then every change.
    Observable<std::string> OnValueChangedAsObservable() const;
    // The text at the end of each edit.
    Observable<std::string> OnEndEditAsObservable() const { return endEdits_.AsObservable(); }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override {}
    void OnSelect() override;
    void OnDeselect() override;
    void OnUpdateSelected() override;

    template <class V>
    void VisitFields(V& v) {
        Selectable::VisitFields(v);
        v("text", text_);
        v("textComponent", textComponent_);
        v("placeholder", placeholder_);
        v("contentType", contentType_);
        v("characterLimit", characterLimit_);
        v("readOnly", readOnly_);
        v("caretColor", caretColor_);
    }

protected:
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool KeepsSelection() const override { return true; }

private:
    void Set(const std::string& t, bool notify);
    std::u32string Filter(std::u32string_view input, std::u32string_view current, int at) const;
    void Insert(std::u32string_view chars);
    void ReplaceText(std::u32string chars, int caret);
    void UpdateDisplay();
    void EndEdit(bool cancel);

    std::string text_;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    ContentType contentType_ = ContentType::Standard;
    int characterLimit_ = 0;
    bool readOnly_ = false;
    Color caretColor_{0.2f, 0.2f, 0.2f, 1};

    bool focused_ = false;
    int caret_ = 0;
    std::string original_;
    double blinkStart_ = 0;
    Ref<Image> caretImage_;
    Event<const std::string&> onValueChanged_;
    Event<const std::string&> onEndEdit_;
    Subject<std::string> changes_;
    Subject<std::string> endEdits_;
};

}  // namespace Engine::UI
