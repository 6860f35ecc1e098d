/*
 * Translates key codes to their text names and back from constant tables. Letters, digits and
 * function keys form unbroken runs of codes, so their names sit in arrays indexed by the distance
 * from the first key of the run; the remaining keys are listed as pairs and searched one by one.
 * Both directions read the same tables, so a name added there works for writing and for parsing.
 */
#include "tarn/engine/input/InputEvents.h"

#include <array>
#include <utility>

namespace Engine {

namespace {
struct NamedKey {
    KeyCode key;
    std::string_view name;
};

// The array size is written out, so adding a key means raising the count as well.
constexpr std::array<NamedKey, 24> kNamedKeys{{
    {KeyCode::Backspace, "Backspace"}, {KeyCode::Tab, "Tab"}, {KeyCode::Return, "Return"},
    {KeyCode::Escape, "Escape"}, {KeyCode::Space, "Space"}, {KeyCode::Delete, "Delete"},
    {KeyCode::UpArrow, "UpArrow"}, {KeyCode::DownArrow, "DownArrow"}, {KeyCode::LeftArrow, "LeftArrow"},
    {KeyCode::RightArrow, "RightArrow"}, {KeyCode::Insert, "Insert"}, {KeyCode::Home, "Home"},
    {KeyCode::End, "End"}, {KeyCode::PageUp, "PageUp"}, {KeyCode::PageDown, "PageDown"},
    {KeyCode::LeftShift, "LeftShift"}, {KeyCode::RightShift, "RightShift"},
    {KeyCode::LeftControl, "LeftControl"}, {KeyCode::RightControl, "RightControl"},
    {KeyCode::LeftAlt, "LeftAlt"}, {KeyCode::RightAlt, "RightAlt"}, {KeyCode::LeftSuper, "LeftSuper"},
    {KeyCode::RightSuper, "RightSuper"}, {KeyCode::None, "None"},
}};

// The order has to follow the enumerators of KeyCode, since the position in each of these three
// arrays is the offset from A, Alpha0 or F1.
constexpr std::array<std::string_view, 26> kLetters{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                                    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr std::array<std::string_view, 10> kDigits{"Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4",
                                                   "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9"};
constexpr std::array<std::string_view, 12> kFunctionKeys{"F1", "F2", "F3", "F4", "F5", "F6",
                                                         "F7", "F8", "F9", "F10", "F11", "F12"};
}  // namespace

std::string_view KeyCodeName(KeyCode key) {
    int k = static_cast<int>(key);
    // For example C is 99, and 99 - 97 gives index 2, "C"; F5 is 284, and 284 - 280 gives index 4,
    // "F5".
    if (k >= static_cast<int>(KeyCode::A) && k <= static_cast<int>(KeyCode::Z)) return kLetters[k - static_cast<int>(KeyCode::A)];
    if (k >= static_cast<int>(KeyCode::Alpha0) && k <= static_cast<int>(KeyCode::Alpha9))
        return kDigits[k - static_cast<int>(KeyCode::Alpha0)];
    if (k >= static_cast<int>(KeyCode::F1) && k <= static_cast<int>(KeyCode::F12))
        return kFunctionKeys[k - static_cast<int>(KeyCode::F1)];
    for (const auto& n : kNamedKeys)
        if (n.key == key) return n.name;
    // A code in no table, such as 33, ends here; KeyCode::None does not, because it has the name
    // "None".
    return {};
}

KeyCode KeyCodeFromName(std::string_view name) {
    // The index found is added back to the first code of the run: "Alpha3" is at index 3, so the
    // result is 48 + 3 = 51.
    for (std::size_t i = 0; i < kLetters.size(); ++i)
        if (kLetters[i] == name) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + static_cast<int>(i));
    for (std::size_t i = 0; i < kDigits.size(); ++i)
        if (kDigits[i] == name) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + static_cast<int>(i));
    for (std::size_t i = 0; i < kFunctionKeys.size(); ++i)
        if (kFunctionKeys[i] == name) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + static_cast<int>(i));
    for (const auto& n : kNamedKeys)
        if (n.name == name) return n.key;
    return KeyCode::None;
}

}  // namespace Engine
