// The browser starts no programs: samples that need one are refused by the page before they open.
#include "tarn/app/samples/ToolProcess.h"

namespace Samples {

bool ToolProcess::Supported() { return false; }
std::string ToolProcess::Find(const std::string&) { return {}; }
bool ToolProcess::AnswersOnLoopback(int) { return false; }
bool ToolProcess::Start(const std::string&, const std::vector<std::string>&, std::string& error) {
    error = "the browser cannot start programs";
    return false;
}
std::optional<std::string> ToolProcess::PollLine() { return std::nullopt; }
bool ToolProcess::Running() { return false; }
void ToolProcess::Stop() {}
void ToolProcess::Read() {}

}  // namespace Samples
