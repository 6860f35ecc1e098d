#pragma once
#include <string>
#include <string_view>

#include "tarn/engine/net/HttpMessage.h"

namespace Engine::detail {

// One line of a response's header block as the transport hands it over (with its line end): a
// status line starts a new header set (after an interim 1xx answer only the last response counts)
// and sets `reason`; "Name: value" is appended; anything else is ignored.
void ReadResponseHeaderLine(std::string_view line, HttpHeaders& headers, std::string& reason);

}  // namespace Engine::detail
