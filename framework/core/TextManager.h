#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "tarn/framework/core/TextData.h"

namespace QV::Text {

// Texts by name (through the index table) or by an enumeration's value.
class TextManager {
public:
    static constexpr const char* MissingListMessage = "Not found TextList. Please create TextList from QVConsoleWindow.";

    // The list in use: the configured one, taken on first use; a missing one is looked up again
    // on the next use.
    static std::shared_ptr<QV::Text::TextList> TextList();
    static void SetTextData(std::shared_ptr<QV::Text::TextList> list);

    // The text registered under the name (the first index entry with that exact name), or the
    // first text when the name is not registered. Without a list: empty, with an error line in the
    // shared log. A position outside the list: empty, with an error line.
    static std::string Get(std::string_view textName);
    // The text at the position given by the value's number.
    template <class E>
        requires std::is_enum_v<E>
    static std::string Get(E textType) {
        return GetAt(static_cast<long long>(textType));
    }
    static std::string GetAt(long long index);
};

}  // namespace QV::Text
