#include "framework/devtools/Redmine.h"

#include <cctype>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/net/HttpBlockingClient.h"

namespace QV::Redmine {

namespace {

constexpr std::size_t kMaxErrorBody = 400;
constexpr const char* kHidden = "********";

struct State {
    std::optional<std::string> keyOverride;
    bool resetRegistered = false;
};
State& S() {
    static State s;
    if (!s.resetRegistered) {
        s.resetRegistered = true;
        Engine::Runtime::OnShutdown([] { S().keyOverride.reset(); });
    }
    return s;
}

// Every byte outside the unreserved set is escaped, so a key can never end the query parameter
// or start another one.
std::string PercentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The host part of "host", "host:port", "[v6]" or "[v6]:port".
std::string HostOnly(std::string_view hostName) {
    if (hostName.starts_with('[')) {
        auto end = hostName.find(']');
        return Lower(hostName.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
    }
    return Lower(hostName.substr(0, hostName.find(':')));
}

bool IsLoopback(std::string_view hostName) {
    std::string host = HostOnly(hostName);
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

void DropNulls(nlohmann::json& j) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end();) {
            if (it->is_null()) {
                it = j.erase(it);
            } else {
                DropNulls(*it);
                ++it;
            }
        }
    } else if (j.is_array()) {
        for (auto& e : j) DropNulls(e);
    }
}

}  // namespace

std::string Redmine::AccessKey() {
    auto& s = S();
    if (s.keyOverride) return *s.keyOverride;
    if (const char* env = std::getenv(RedmineConfig::AccessKeyEnvironment); env && *env) return env;
    if (auto config = RedmineConfig::Instance()) return config->ConfiguredAccessKey();
    return {};
}

void Redmine::SetAccessKey(std::optional<std::string> key) { S().keyOverride = std::move(key); }

std::string Redmine::EncodedKey() { return PercentEncode(AccessKey()); }

std::string Redmine::Redact(std::string text) {
    std::string key = AccessKey();
    if (key.empty()) return text;
    ReplaceAll(text, key, kHidden);
    ReplaceAll(text, PercentEncode(key), kHidden);
    return text;
}

int Redmine::ProjectId() {
    auto config = RedmineConfig::Instance();
    return config ? config->ProjectId() : 0;
}

bool Redmine::BuildUrl(const std::string& pathAndQuery, std::string& url, std::string& error) {
    auto config = RedmineConfig::Instance();
    if (!config) {
        error = std::string("The tracker configuration \"") + ConfigName + "\" cannot be loaded";
        return false;
    }
    std::string protocol = Lower(config->Protocol());
    if (protocol != "https" && protocol != "http") {
        error = "The tracker configuration's protocol must be \"https\" or \"http\", not \"" + config->Protocol() + "\"";
        return false;
    }
    const std::string& host = config->HostName();
    if (host.empty()) {
        error = std::string("No tracker host is configured (hostName in \"") + ConfigName + "\")";
        return false;
    }
    for (char c : host) {
        if (c == '/' || c == '?' || c == '#' || c == '@' || std::isspace(static_cast<unsigned char>(c)) ||
            static_cast<unsigned char>(c) < 0x20) {
            error = "The tracker configuration's hostName is not a host name: \"" + host + "\"";
            return false;
        }
    }
    // Plain HTTP would carry the key readable by anyone on the way; only this machine may.
    if (protocol == "http" && !AccessKey().empty() && !IsLoopback(host)) {
        error = "The access key is only sent over https (the tracker configuration says http for " + host + ")";
        return false;
    }
    url = protocol + "://" + host + "/" + pathAndQuery;
    return true;
}

bool Redmine::IsBlank(std::string_view text) {
    for (unsigned char c : text)
        if (!std::isspace(c)) return false;
    return true;
}

bool Redmine::ParseAnswer(const std::string& text, nlohmann::json& out, std::string& error) {
    if (!Engine::ParseJson(text, out, error)) return false;
    DropNulls(out);
    return true;
}

Redmine::Answer Redmine::Send(const std::string& url, const std::string* body) {
    Answer answer;
    Engine::HttpRequest request;
    request.url = url;
    if (body) {
        request.method = "PUT";
        request.headers.Add("Content-Type", "application/json");
        request.body = Engine::ToBytes(*body);
    } else {
        request.method = "GET";
    }
    request.headers.Add("Accept", "application/json");
    auto config = RedmineConfig::Instance();
    request.timeoutSeconds = config ? config->TimeoutSeconds() : 30;

    Engine::HttpResponse response = Engine::HttpBlockingClient::Send(std::move(request));
    std::string text = Engine::ToText(response.body);
    if (!response.received) {
        answer.error = Redact(response.error.empty() ? "The tracker did not answer" : response.error);
        return answer;
    }
    // Redirects are not followed, so anything but a 2xx answer means the call did not happen.
    if (response.status < 200 || response.status >= 300) {
        std::string message = response.error.empty() ? "HTTP " + std::to_string(response.status) : response.error;
        if (!IsBlank(text)) {
            message += ": ";
            message += text.size() > kMaxErrorBody ? text.substr(0, kMaxErrorBody) + "..." : text;
        }
        answer.error = Redact(std::move(message));
        return answer;
    }
    if (!IsBlank(text)) Engine::Log::Info(Redact(text));
    answer.ok = true;
    answer.text = std::move(text);
    return answer;
}

std::string Redmine::UpdateBody(const Ticket& ticket) {
    return Engine::ToJson<nlohmann::ordered_json>(RequestUpdateTicket(ticket)).dump();
}

void Redmine::GetTicketList(std::function<void(const TicketList&)> succeededEvent, ErrorEvent errorEvent) {
    std::string url, error;
    if (!BuildUrl("issues.json?project_id=" + std::to_string(ProjectId()) + "&key=" + EncodedKey() + "&limit=100", url,
                  error)) {
        if (errorEvent) errorEvent(error);
        return;
    }
    Exec<TicketList>(url, std::move(succeededEvent), std::move(errorEvent));
}

void Redmine::GetMemberList(std::function<void(const MemberList&)> succeededEvent, ErrorEvent errorEvent) {
    std::string url, error;
    if (!BuildUrl("projects/" + std::to_string(ProjectId()) + "/memberships.json?key=" + EncodedKey(), url, error)) {
        if (errorEvent) errorEvent(error);
        return;
    }
    Exec<MemberList>(url, std::move(succeededEvent), std::move(errorEvent));
}

void Redmine::UpdateTicket(const Ticket& ticket, std::function<void()> succeededEvent, ErrorEvent errorEvent) {
    std::string url, error;
    if (!BuildUrl("issues/" + std::to_string(ticket.id) + ".json?key=" + EncodedKey() + "&limit=100", url, error)) {
        if (errorEvent) errorEvent(error);
        return;
    }
    Exec<Response>(
        url, UpdateBody(ticket),
        [succeededEvent = std::move(succeededEvent)](const Response&) {
            if (succeededEvent) succeededEvent();
        },
        std::move(errorEvent));
}

}  // namespace QV::Redmine
