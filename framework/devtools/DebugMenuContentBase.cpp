/*
 * Puts the given text on the row's label, if present.
 */
#include "tarn/framework/devtools/DebugMenuContentBase.h"

namespace QV {

void DebugMenuContentBase::Init(const std::string& text) {
    if (auto* l = label.Get()) l->SetText(text);
}

}  // namespace QV
