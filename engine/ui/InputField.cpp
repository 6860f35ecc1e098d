/*
 * Edits one line of text stored as UTF-8 but handled by code point, and mirrors it in a Text, a
 * placeholder and a blinking caret image. Assigned, typed and erased text goes through Set, which
 * filters it, pulls the caret into range and reports only real changes. Focus follows the event
 * system's selection: activating or deactivating changes the selection, and OnSelect or OnDeselect
 * then completes the switch. While focused, OnUpdateSelected applies the frame's input events in
 * order, and LateUpdate places the caret from the text's layout.
 */
#include "tarn/engine/ui/InputField.h"

#include <cmath>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/RectTransformUtility.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/engine/ui/TextLayout.h"

namespace Engine::UI {

namespace {
// About 1.18 seconds; the caret shows during the first half of each period.
constexpr float kBlinkPeriod = 1.f / 0.85f;
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
double Now() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->time.unscaledTime : 0.0;
}
}  // namespace

Text* InputField::textComponent() const { return textComponent_.Get(); }
void InputField::SetTextComponent(Text* t) {
    textComponent_ = t;
    UpdateDisplay();
}
Graphic* InputField::placeholder() const { return placeholder_.Get(); }
void InputField::SetPlaceholder(Graphic* g) {
    placeholder_ = g;
    UpdateDisplay();
}

void InputField::SetContentType(ContentType t) {
    contentType_ = t;
    // Filters the existing text under the new rule: "12a" turned into an IntegerNumber becomes
    // "12", and listeners are told.
    Set(text_, true);
}

void InputField::SetCharacterLimit(int n) {
    characterLimit_ = n < 0 ? 0 : n;
    Set(text_, true);
}

// Plays the input into a copy of the current text, starting at `at`, and returns just the accepted
// characters. Each test therefore sees the characters accepted before it, not only the original
// text.
std::u32string InputField::Filter(std::u32string_view input, std::u32string_view current, int at) const {
    std::u32string out;
    std::u32string now(current);
    int pos = at;
    for (char32_t c : input) {
        // The limit counts the whole text: with limit 5, adding "xyz" to "abc" accepts "xy".
        if (characterLimit_ > 0 && static_cast<int>(now.size()) >= characterLimit_) break;
        if (c < 0x20 || c == 0x7f) continue;  // one line: no line breaks, tabs or control codes
        bool ok = true;
        switch (contentType_) {
            case ContentType::Standard:
            case ContentType::Password:
                break;
            case ContentType::Alphanumeric:
                ok = IsDigit(c) || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
                break;
            case ContentType::IntegerNumber:
                // A minus is accepted only at the front and only once, so "4-2" is reduced to
                // "42".
                ok = IsDigit(c) || (c == U'-' && pos == 0 && now.find(U'-') == std::u32string::npos);
                // Refuses a digit in front of an existing minus, which would turn "-5" into "1-5".
                if (ok && pos == 0 && !now.empty() && now[0] == U'-') ok = false;
                break;
            case ContentType::DecimalNumber:
                // Unfinished entries such as "-" or "." pass, so code that parses the text must
                // expect them.
                ok = IsDigit(c) || (c == U'-' && pos == 0 && now.find(U'-') == std::u32string::npos) ||
                     (c == U'.' && now.find(U'.') == std::u32string::npos);
                if (ok && pos == 0 && !now.empty() && now[0] == U'-') ok = false;
                break;
        }
        if (!ok) continue;
        now.insert(now.begin() + pos, c);
        out.push_back(c);
        ++pos;
    }
    return out;
}

void InputField::Set(const std::string& t, bool notify) {
    std::u32string kept = Filter(DecodeUtf8(t), U"", 0);
    std::string value = EncodeUtf8(kept);
    int len = static_cast<int>(kept.size());
    // The caret is only pulled back here; moving it forward is up to the caller.
    if (caret_ > len) caret_ = len;
    if (value == text_) {
        UpdateDisplay();
        return;
    }
    // Text and display are updated before the handlers run, so they see the new state.
    text_ = std::move(value);
    UpdateDisplay();
    if (!notify) return;
    onValueChanged_.Invoke(text_);
    changes_.OnNext(text_);
}

void InputField::ReplaceText(std::u32string chars, int caret) {
    // Set before the text, because Set invokes handlers that may read the caret; Set lowers it
    // again if filtering shortens the text.
    caret_ = std::clamp(caret, 0, static_cast<int>(chars.size()));
    blinkStart_ = Now();
    Set(EncodeUtf8(chars), true);
}

void InputField::Insert(std::u32string_view chars) {
    std::u32string now = DecodeUtf8(text_);
    caret_ = std::clamp(caret_, 0, static_cast<int>(now.size()));
    // Filtering comes first so that the caret advances by accepted characters only: "XY" into
    // "abc" at 1 gives "aXYbc" with the caret at 3.
    std::u32string add = Filter(chars, now, caret_);
    if (add.empty()) return;
    now.insert(static_cast<std::size_t>(caret_), add);
    ReplaceText(std::move(now), caret_ + static_cast<int>(add.size()));
}

Observable<std::string> InputField::OnValueChangedAsObservable() const {
    auto life = LifeToken();
    auto changes = changes_.AsObservable();
    const InputField* self = this;
    // `self` is a raw pointer, so the life token is checked before it is used; subscribing after
    // destruction completes at once.
    return Observable<std::string>([life, changes, self](Observer<std::string> o) -> Disposable {
        if (!life->alive) {
            if (o.onCompleted) o.onCompleted();
            return Disposable::Empty();
        }
        if (o.onNext) o.onNext(self->text_);
        return changes.Subscribe(o);
    });
}

void InputField::SetCaretPosition(int index) {
    caret_ = std::clamp(index, 0, static_cast<int>(DecodeUtf8(text_).size()));
    // Restarting the blink shows the caret immediately after a move.
    blinkStart_ = Now();
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || readOnly_) return;
    // With an event system, the first call only selects the object; the focus is taken on the call
    // from OnSelect, when the selection already matches. Without one, focus is taken directly.
    if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject() != gameObject()) {
        es->SetSelectedGameObject(gameObject());  // comes back through OnSelect
        return;
    }
    // A repeated activation must not overwrite the text that Escape restores.
    if (focused_) return;
    focused_ = true;
    original_ = text_;
    caret_ = static_cast<int>(DecodeUtf8(text_).size());
    blinkStart_ = Now();
    UpdateDisplay();
}

void InputField::DeactivateInputField() {
    if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject()) {
        es->SetSelectedGameObject(nullptr);  // comes back through OnDeselect
        return;
    }
    EndEdit(false);
}

void InputField::EndEdit(bool cancel) {
    if (!focused_) return;
    // Cleared before any handler runs, so a handler that ends the edit again returns at the guard
    // above and the end is reported once.
    focused_ = false;
    if (cancel) Set(original_, true);
    UpdateDisplay();
    onEndEdit_.Invoke(text_);
    endEdits_.OnNext(text_);
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    EndEdit(false);
}

void InputField::OnPointerDown(PointerEventData& e) {
    // Read before the base call, which may change the focus: the press that focuses the field
    // leaves the caret at the end.
    bool wasFocused = focused_;
    Selectable::OnPointerDown(e);
    if (!wasFocused || !focused_) return;
    // A press inside the text of a focused field moves the caret to the nearest character.
    Text* t = textComponent_.Get();
    if (!t) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(t->rectTransform(), e.position, e.pressEventCamera(), local))
        return;
    const auto& carets = t->layout().carets;
    int best = caret_;
    float bestDist = 1e30f;
    for (std::size_t i = 0; i < carets.size(); ++i) {
        // Only x counts, as there is one line. With stops at 0, 10 and 20, a press at 14 picks
        // index 1; on a tie the earlier stop wins.
        float d = std::fabs(carets[i].position.x - local.x);
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<int>(i);
        }
    }
    SetCaretPosition(best);
}

void InputField::OnUpdateSelected() {
    if (!focused_) return;
    for (const InputEvent& ev : Input::frameEvents()) {
        // Return, Escape or a change handler can end the edit midway; the frame's remaining events
        // are then dropped.
        if (!focused_) break;
        if (auto* te = std::get_if<TextEvent>(&ev)) {
            Insert(DecodeUtf8(te->text));
            continue;
        }
        auto* ke = std::get_if<KeyEvent>(&ev);
        if (!ke || !ke->down) continue;
        // Decoded anew for each key, since an earlier event in the same frame may have changed the
        // text.
        std::u32string now = DecodeUtf8(text_);
        int len = static_cast<int>(now.size());
        caret_ = std::clamp(caret_, 0, len);
        switch (ke->key) {
            case KeyCode::Backspace:
                if (caret_ > 0) {
                    now.erase(static_cast<std::size_t>(caret_ - 1), 1);
                    ReplaceText(std::move(now), caret_ - 1);
                }
                break;
            case KeyCode::Delete:
                if (caret_ < len) {
                    now.erase(static_cast<std::size_t>(caret_), 1);
                    ReplaceText(std::move(now), caret_);
                }
                break;
            // Stepping past either end is harmless because SetCaretPosition clamps.
            case KeyCode::LeftArrow: SetCaretPosition(caret_ - 1); break;
            case KeyCode::RightArrow: SetCaretPosition(caret_ + 1); break;
            case KeyCode::Home: SetCaretPosition(0); break;
            case KeyCode::End: SetCaretPosition(len); break;
            case KeyCode::Return:
                if (!ke->repeat) DeactivateInputField();
                break;
            case KeyCode::Escape:
                if (!ke->repeat) {
                    // The original text goes back first, since deactivating ends the edit without
                    // cancelling and reports whatever text is there.
                    Set(original_, true);
                    DeactivateInputField();
                }
                break;
            default: break;
        }
    }
}

void InputField::UpdateDisplay() {
    Text* t = textComponent_.Get();
    if (t) {
        // What was typed shows as typed: markup in it is not interpreted.
        t->SetSupportRichText(false);
        // One star per code point, not per byte, keeps caret indices in line with the hidden text.
        if (contentType_ == ContentType::Password) t->SetText(std::string(DecodeUtf8(text_).size(), '*'));
        else t->SetText(text_);
    }
    if (Graphic* p = placeholder_.Get()) p->SetEnabled(text_.empty() && !focused_);
}

void InputField::LateUpdate() {
    UpdateDisplay();
    Text* t = textComponent_.Get();
    if (!t || !t->rectTransform()) return;
    Image* caret = caretImage_.Get();
    if (!caret) {
        RectTransform* rt = RectTransform::Create("Caret", t->rectTransform());
        caret = rt->gameObject()->AddComponent<Image>();
        // The caret lies over the text and must not catch presses meant for the field.
        caret->SetRaycastTarget(false);
        caretImage_ = caret;
    }
    const TextLayout& l = t->layout();
    bool visible = focused_ && std::fmod(Now() - blinkStart_, kBlinkPeriod) < kBlinkPeriod * 0.5;
    caret->SetColor(caretColor_);
    caret->SetEnabled(visible);
    if (!visible || l.carets.empty()) return;
    // The layout may hold fewer stops than the caret index expects, so the index is limited to the
    // last one.
    auto index = static_cast<std::size_t>(std::clamp(caret_, 0, static_cast<int>(l.carets.size()) - 1));
    Vector2 at = l.carets[index].position;
    float height = std::max(l.lineHeight, 1.f);
    RectTransform* rt = caret->rectTransform();
    // The width is a twelfth of the font size but at least 1: size 24 gives 2, size 10 gives 1.
    rt->SetLayoutValues({0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {std::max(1.f, t->fontSize() / 12.f), height});
    Rect tr = t->rectTransform()->rect();
    // Centre of the text rectangle in its own coordinates; subtracting it turns the caret stop
    // into an offset from the centred anchors.
    Vector2 anchor(tr.x + tr.width * 0.5f, tr.y + tr.height * 0.5f);
    // Bottom-left corner of the caret at the line's descent under the caret stop.
    rt->SetAnchoredPosition(Vector2(at.x, at.y + l.ascent - height) - anchor);
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    if (focused_) DeactivateInputField();
}

void InputField::OnDestroy() {
    // Completes both streams, so subscribers learn that no more text will come.
    changes_.OnCompleted();
    endEdits_.OnCompleted();
}

}  // namespace Engine::UI
