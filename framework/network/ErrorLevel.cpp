/*
 * Turns an error level into its name for text output.
 */
#include "tarn/framework/network/ErrorLevel.h"

namespace QV::Network {

std::string ToString(ErrorLevel level) {
    switch (level) {
        case ErrorLevel::None: return "None";
        case ErrorLevel::Warning: return "Warning";
        case ErrorLevel::Critical: return "Critical";
        case ErrorLevel::Others: return "Others";
        case ErrorLevel::ClientUpdate: return "ClientUpdate";
        case ErrorLevel::Maintenance: return "Maintenance";
        case ErrorLevel::Ban: return "Ban";
        case ErrorLevel::Inquiry: return "Inquiry";
        case ErrorLevel::BreakSharedKey: return "BreakSharedKey";
        case ErrorLevel::AccountNotFound: return "AccountNotFound";
    }
    // Levels computed from server error numbers can fall outside the names and are written as
    // digits: 12 gives "12" and -1 gives "-1".
    return std::to_string(static_cast<std::int32_t>(level));
}

}  // namespace QV::Network
