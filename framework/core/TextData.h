#pragma once
#include <string>
#include <vector>

namespace QV::Text {

// A text name and the position of its text in the list.
struct TextData {
    std::string name;
    int index = 0;

    TextData() = default;
    TextData(std::string name, int index) : name(std::move(name)), index(index) {}

    template <class V>
    void VisitFields(V& v) {
        v("name", name);
        v("index", index);
    }
};

// The application's display texts in one ordered list, with an index table from names to
// positions (a configuration asset made from a spreadsheet by an editor step).
class TextList {
public:
    const std::vector<std::string>& Texts() const { return textList; }
    const std::vector<TextData>& Indexer() const { return indexer; }

    template <class V>
    void VisitFields(V& v) {
        v("textList", textList);
        v("indexer", indexer);
    }

    std::vector<std::string> textList;
    std::vector<TextData> indexer;
};

}  // namespace QV::Text
