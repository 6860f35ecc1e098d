// Configuration records and master tables on any JSON: read, or one error naming the field; the
// first byte picks the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "tarn/engine/content/JsonRecord.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/data/GimmickMaster.h"
#include "tarn/game/data/StageMaster.h"

namespace {
template <class T>
void Read(const nlohmann::json& doc) {
    T record;
    std::string error;
    if (!Engine::FromJson(record, doc, error) && error.empty()) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    auto doc = nlohmann::json::parse(data + 1, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;
    switch (data[0] % 4) {
        case 0: Read<Tarn::GameConfig>(doc); break;
        case 1: Read<QV::BasicConfig>(doc); break;
        case 2: Read<Tarn::StageMaster>(doc); break;
        default: Read<Tarn::GimmickMaster>(doc); break;
    }
    return 0;
}
