#pragma once
#include <memory>
#include <string>

#include "tarn/framework/core/TextData.h"

namespace QV::Text {

// Which text list the application uses ("QV.Text.Config" in the built-in resources folder). The
// spreadsheet fields only serve the editor step that builds the list.
class TextConfig {
public:
    static constexpr const char* ConfigName = "QV.Text.Config";

    // Read at every access (the resources folder caches the file); null (logged) when missing.
    static std::shared_ptr<TextConfig> Instance();

    const std::shared_ptr<TextList>& LocalTextList() const { return localTextList; }
    const std::string& MainExcelName() const { return mainExcelName; }
    const std::string& ExcelPath() const { return excelPath; }
    const std::string& Language() const { return language; }

    template <class V>
    void VisitFields(V& v) {
        v("localTextList", localTextList);
        v("mainExcelName", mainExcelName);
        v("excelPath", excelPath);
        v("language", language);
    }

private:
    std::shared_ptr<TextList> localTextList;
    std::string mainExcelName;
    std::string excelPath;
    std::string language;
};

}  // namespace QV::Text
