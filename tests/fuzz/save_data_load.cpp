// JsonSaveData<T>::Load on any stored string: it never crashes or leaks, always returns a record,
// and an entry it cannot read is gone afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/codec/Base64.h"
#include "tarn/engine/codec/Cipher.h"
#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/framework/core/JsonSaveData.h"

namespace FuzzTarget {

struct Record : QV::JsonSaveData<Record> {
    std::int32_t clearCount = 0;
    std::string name;
    std::vector<int> list;
    template <class V>
    void VisitFields(V& v) {
        v("<ClearCount>k__BackingField", clearCount);
        v("name", name);
        v("list", list);
    }
};

}  // namespace FuzzTarget

namespace {

constexpr const char* kKey = "FuzzSaveKey-0123";

Engine::Runtime* SetUp() {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::None);
    auto* rt = new Engine::Runtime();  // lives for the whole process; memory-only preference store
    auto config = std::make_shared<QV::BasicConfig>();
    config->SetEncryptHashKey(std::string(kKey) + "-rest");
    QV::BasicConfig::SetInstance(config);
    return rt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Engine::Runtime* rt = SetUp();
    (void)rt;
    using FuzzTarget::Record;
    if (size == 0) return 0;

    // The first byte picks how the rest is stored: as raw text, or enciphered like a real entry so
    // that the JSON reader behind the cipher is reached too.
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string stored;
    if (data[0] & 1) {
        Engine::Bytes iv(16, data[0]);
        Engine::Bytes c = Engine::Cipher::AesCbcEncrypt(Engine::AsBytes(std::string_view(kKey)), iv,
                                                        Engine::AsBytes(rest), Engine::Cipher::Padding::Zeros);
        stored = Engine::Base64::Encode(Engine::Concat(iv, c));
    } else {
        stored = rest;
    }
    Engine::PlayerPrefs::SetString(Record::SaveDataKey(), stored);

    Record r = Record::Load();
    const bool kept = Record::IsExist();
    if (!kept) {
        // Unreadable: the defaults come back.
        if (r.clearCount != 0 || !r.name.empty() || !r.list.empty()) std::abort();
    } else if (!stored.empty()) {
        // Readable: saving it again and loading gives the same record.
        if (!r.Save()) std::abort();
        Record again = Record::Load();
        if (again.clearCount != r.clearCount || again.name != r.name || again.list != r.list) std::abort();
    }
    Record::Delete();
    return 0;
}
