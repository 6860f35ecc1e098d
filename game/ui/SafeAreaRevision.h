#pragma once
#include <cstdint>

#include "engine/core/Component.h"

namespace Tarn {

enum class SafeAreaRevisionType : std::int32_t {
    Scale = 0,
    Anchor = 1,
};

// Fits a UI rectangle to the screen once, when it starts: a letterbox on screens narrower than
// the design size, room for notches, and the widest design size on screens wider than that.
class SafeAreaRevision : public Engine::Component {
public:
    SafeAreaRevisionType RevisionType() const { return revisionType; }
    void SetRevisionType(SafeAreaRevisionType type) { revisionType = type; }
    bool IsRevisionX() const { return isRevisionX; }
    void SetIsRevisionX(bool value) { isRevisionX = value; }
    bool IsFit() const { return isFit; }
    void SetIsFit(bool value) { isFit = value; }
    bool IsLetterBox() const { return isLetterBox; }
    void SetIsLetterBox(bool value) { isLetterBox = value; }

    template <class V>
    void VisitFields(V& v) {
        v("revisionType", revisionType);
        v("isRevisionX", isRevisionX);
        v("isFit", isFit);
        v("isLetterBox", isLetterBox);
    }

protected:
    void Start() override;

private:
    void Revise();

    SafeAreaRevisionType revisionType = SafeAreaRevisionType::Scale;
    bool isRevisionX = true;
    bool isFit = false;
    bool isLetterBox = true;
};

}  // namespace Tarn
