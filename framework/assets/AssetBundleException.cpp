/*
 * Turns an error type into the text of its enumerator, for messages.
 */
#include "tarn/framework/assets/AssetBundleException.h"

namespace QV::AssetBundle {

const char* ErrorTypeName(ErrorType type) {
    switch (type) {
        case ErrorType::None: return "None";
        case ErrorType::NotFound: return "NotFound";
        case ErrorType::Null: return "Null";
        case ErrorType::Timeout: return "Timeout";
        case ErrorType::NotConnected: return "NotConnected";
    }
    // Reached by a value outside the enum; with no default case above, compilers can warn about an
    // enumerator left out.
    return "Unknown";
}

}  // namespace QV::AssetBundle
