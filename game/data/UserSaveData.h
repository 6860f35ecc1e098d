#pragma once
#include <cstdint>

#include "tarn/framework/core/JsonSaveData.h"

namespace Tarn {

// The player's progress: the number of cleared stages, and whether the first-minute hints are
// done with.
class UserSaveData : public QV::JsonSaveData<UserSaveData> {
public:
    void SetDefault() {
        isFirstPlay_ = true;
        clearCount_ = 0;
    }
    void SetClearCount(std::int32_t count) { clearCount_ = count; }
    void SetTutorialEnd(bool end) { isTutorialEnd_ = end; }

    std::int32_t ClearCount() const { return clearCount_; }
    // Becomes true with the first build; records from before it was kept read as false.
    bool IsTutorialEnd() const { return isTutorialEnd_; }
    // True only in the run that created the record with SetDefault(); not stored.
    bool IsFirstPlay() const { return isFirstPlay_; }

    // The stored key is the one other readers of this record expect.
    template <class V>
    void VisitFields(V& v) {
        v("<ClearCount>k__BackingField", clearCount_);
        v("<IsTutorialEnd>k__BackingField", isTutorialEnd_);
    }

private:
    std::int32_t clearCount_ = 0;
    bool isTutorialEnd_ = false;
    bool isFirstPlay_ = false;
};

}  // namespace Tarn
