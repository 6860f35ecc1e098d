#include "tarn/framework/devtools/Redmine.h"

#include <cctype>
#include <cstdlib>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Strings.h"
#include "tarn/engine/net/HttpBlockingClient.h"

namespace QV::Redmine {

namespace {

// Bytes of an error answer's body quoted in a message; a longer body is cut there and ends in
// "...".
constexpr std::size_t kMaxErrorBody = 400;
constexpr const char* kHidden = "********";
constexpr const char* kKeyHeader = "X-Redmine-API-Key";

// The key chosen for this run.
struct KeyOverride {
    // Without a value AccessKey looks further; an empty string counts as a choice and stops the
    // search, so no key is sent.
    std::optional<std::string> key;
};

// Every byte outside the unreserved set is escaped, so a key can never end the query parameter
// or start another one.
std::string PercentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because std::isalnum is undefined for negative values and bytes from 0x80 up would
    // index hex below zero.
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

using Engine::Strings::ToLowerAscii;

// The host part of "host", "host:port", "[v6]" or "[v6]:port".
std::string HostOnly(std::string_view hostName) {
    if (hostName.starts_with('[')) {
        auto end = hostName.find(']');
        return ToLowerAscii(hostName.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
    }
    return ToLowerAscii(hostName.substr(0, hostName.find(':')));
}

bool IsLoopback(std::string_view hostName) {
    std::string host = HostOnly(hostName);
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    // Goes on behind the inserted text, so a replacement that contains the searched text is not
    // matched again without end.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// The path and query of a URL, for log lines (the host is in the configuration).
std::string_view PathOf(std::string_view url) {
    auto scheme = url.find("://");
    auto path = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
    return path == std::string_view::npos ? url : url.substr(path);
}

// Line breaks as the tracker stores them (\r\n) compare equal to the ones sent.
void NormalizeText(nlohmann::ordered_json& j) {
    for (auto& [key, value] : j.items()) {
        if (!value.is_string()) continue;
        std::string text = value.get<std::string>();
        // Erasing one character removes the \r and keeps the \n, so "a\r\nb" becomes "a\nb".
        for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
        value = text;
    }
}

nlohmann::ordered_json UpdateFields(const UpdateTicket& ticket) {
    auto j = Engine::ToJson<nlohmann::ordered_json>(ticket);
    // Assigning to an existing key keeps its place in the ordered object. FieldsNotTaken passes
    // both sides through here, so nobody sent and nobody stored compare equal.
    if (ticket.assigned_to_id == 0) j["assigned_to_id"] = "";
    return j;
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
        // Null elements stay, so an array keeps its length; only members of objects inside it are
        // dropped.
        for (auto& e : j) DropNulls(e);
    }
}

}  // namespace

std::string Redmine::AccessKey() {
    if (auto* chosen = Engine::FindCurrentService<KeyOverride>(); chosen && chosen->key) return *chosen->key;
    if (const char* env = std::getenv(RedmineConfig::AccessKeyEnvironment); env && *env) return env;
    if (auto config = RedmineConfig::Instance()) return config->ConfiguredAccessKey();
    return {};
}

void Redmine::SetAccessKey(std::optional<std::string> key) {
    Engine::CurrentService<KeyOverride>().key = std::move(key);
}

std::string Redmine::Redact(std::string text) {
    std::string key = AccessKey();
    if (key.empty()) return text;
    // The key is hidden as it stands and then as a URL would carry it, where "a/b" reads "a%2Fb".
    ReplaceAll(text, key, kHidden);
    ReplaceAll(text, PercentEncode(key), kHidden);
    return text;
}

int Redmine::ProjectId() {
    auto config = RedmineConfig::Instance();
    // 0 stands for a configuration that cannot be loaded; the list calls still go through
    // BuildUrl, which reports that before anything is sent.
    return config ? config->ProjectId() : 0;
}

bool Redmine::BuildUrl(const std::string& pathAndQuery, std::string& url, std::string& error) {
    auto config = RedmineConfig::Instance();
    if (!config) {
        error = std::string("The tracker configuration \"") + ConfigName + "\" cannot be loaded";
        return false;
    }
    std::string protocol = ToLowerAscii(config->Protocol());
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
    for (char c : AccessKey()) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            error = "The access key holds a control character, which a request header cannot carry";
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
    // In the header, not the URL: the tracker's request log writes every URL it is asked for.
    if (std::string key = AccessKey(); !key.empty()) request.headers.Add(kKeyHeader, key);
    auto config = RedmineConfig::Instance();
    request.timeoutSeconds = config ? config->TimeoutSeconds() : 30;

    // Copied first, since the request is moved into the client and the log line still needs its
    // method.
    const std::string method = request.method;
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
    // A list of 100 tickets is some 50 KB: only its size is worth an info line.
    Engine::Log::InfoF("Tracker {} {}: HTTP {}, {} bytes", method, PathOf(url), response.status, text.size());
    if (!IsBlank(text)) Engine::Log::Debug(Redact(text));
    answer.ok = true;
    answer.text = std::move(text);
    return answer;
}

std::string Redmine::UpdateBody(const Ticket& ticket) {
    // The braces build an object with the one member "issue". The record is named in full because
    // inside the class UpdateTicket means the method.
    return nlohmann::ordered_json{{"issue", UpdateFields(::QV::Redmine::UpdateTicket(ticket))}}.dump();
}

// Both records become JSON with the same keys and are compared key by key. The comparison uses
// copies with unified line breaks, the message the untouched values: done_ratio sent as 50 and
// stored as 40 gives "done_ratio (sent 50, the ticket has 40)".
std::string Redmine::FieldsNotTaken(const ::QV::Redmine::UpdateTicket& sent, const ::QV::Redmine::UpdateTicket& now) {
    auto want = UpdateFields(sent), have = UpdateFields(now);
    auto wantText = want, haveText = have;
    NormalizeText(wantText);
    NormalizeText(haveText);
    std::string out;
    for (auto& [key, value] : wantText.items()) {
        if (haveText[key] == value) continue;
        if (!out.empty()) out += ", ";
        out += key + " (sent " + want[key].dump() + ", the ticket has " + have[key].dump() + ")";
    }
    return out;
}

void Redmine::GetTicketList(std::function<void(const TicketList&)> succeededEvent, ErrorEvent errorEvent) {
    // The path already holds a "?", so ReadAllPages can append "&offset=". For 250 tickets in full
    // pages it asks three times, the later two with offsets 100 and 200.
    ReadAllPages("issues.json?project_id=" + std::to_string(ProjectId()) + "&key=&limit=100", &TicketList::issues,
                 std::move(succeededEvent), std::move(errorEvent));
}

void Redmine::GetMemberList(std::function<void(const MemberList&)> succeededEvent, ErrorEvent errorEvent) {
    ReadAllPages("projects/" + std::to_string(ProjectId()) + "/memberships.json?key=&limit=100",
                 &MemberList::memberships, std::move(succeededEvent), std::move(errorEvent));
}

// The order is fixed: PUT, read back, compare. An error reported after the PUT succeeded does not
// undo it, so the tracker may already hold some or all of the changes.
void Redmine::UpdateTicket(const Ticket& ticket, std::function<void()> succeededEvent, ErrorEvent errorEvent) {
    auto fail = [&](const std::string& message) {
        if (errorEvent) errorEvent(message);
    };
    const std::string id = std::to_string(ticket.id);
    std::string url, error;
    if (!BuildUrl("issues/" + id + ".json?key=&limit=100", url, error)) return fail(error);
    const std::string body = UpdateBody(ticket);
    Response response;
    if (!Fetch(url, &body, response, error)) return fail(error);

    std::string readUrl;
    if (!BuildUrl("issues/" + id + ".json?key=", readUrl, error)) return fail(error);
    TicketAnswer now;
    if (!Fetch(readUrl, nullptr, now, error))
        return fail("The update of ticket " + id + " was sent, but the ticket could not be read back: " + error);
    std::string notTaken = FieldsNotTaken(::QV::Redmine::UpdateTicket(ticket), ::QV::Redmine::UpdateTicket(now.issue));
    if (!notTaken.empty())
        return fail(Redact("The tracker accepted the update of ticket " + id + " but did not take " + notTaken));
    if (succeededEvent) succeededEvent();
}

}  // namespace QV::Redmine
