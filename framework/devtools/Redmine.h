#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "tarn/engine/content/JsonRecord.h"
#include "tarn/framework/core/SingletonClass.h"
#include "tarn/framework/devtools/RedmineConfig.h"
#include "tarn/framework/devtools/RedmineRecords.h"

namespace QV::Redmine {

// A small client of the issue tracker's REST interface for developer tooling: the issues and the
// members of the configured project, and updates of one issue. Every call blocks its caller until
// the tracker has answered (or the configured time limit has passed) and then calls exactly one
// of its two callbacks. TLS certificates and host names are verified; the access key never
// appears in a log line or an error message.
class Redmine : public SingletonClass<Redmine> {
public:
    static constexpr const char* ConfigName = RedmineConfig::ConfigName;

    using ErrorEvent = std::function<void(const std::string&)>;

    // The key sent with every request: the one set with SetAccessKey, else the environment's
    // (RedmineConfig::AccessKeyEnvironment), else the configuration asset's; empty when none is
    // set. Never log it.
    static std::string AccessKey();
    // Sets the key for this run (a tool that asks its user for it); nullopt clears it.
    static void SetAccessKey(std::optional<std::string> key);

    // GET {protocol}://{host}/issues.json?project_id={projectId}&key=&limit=100, then the further
    // pages (&offset=...) until the tracker's total_count is reached, joined into one list.
    void GetTicketList(std::function<void(const TicketList&)> succeededEvent, ErrorEvent errorEvent);
    // GET {protocol}://{host}/projects/{projectId}/memberships.json?key=&limit=100, paged as above.
    void GetMemberList(std::function<void(const MemberList&)> succeededEvent, ErrorEvent errorEvent);
    // PUT {protocol}://{host}/issues/{ticket.id}.json?key=&limit=100 with {"issue": {...}}, then
    // the ticket is read back: the tracker answers success for changes its workflow silently
    // drops, so fields that did not take are reported through errorEvent.
    void UpdateTicket(const Ticket& ticket, std::function<void()> succeededEvent, ErrorEvent errorEvent);

    // A GET of `url` whose answer is read as a T (an empty answer gives a default T).
    template <class T>
    void Exec(const std::string& url, std::function<void(const T&)> succeededEvent, ErrorEvent errorEvent) {
        Run<T>(url, nullptr, std::move(succeededEvent), std::move(errorEvent));
    }
    // A PUT of the JSON `body` to `url`, its answer read as a T.
    template <class T>
    void Exec(const std::string& url, const std::string& body, std::function<void(const T&)> succeededEvent,
              ErrorEvent errorEvent) {
        Run<T>(url, &body, std::move(succeededEvent), std::move(errorEvent));
    }

    // The JSON text an update sends for `ticket`.
    static std::string UpdateBody(const Ticket& ticket);

private:
    friend class SingletonClass<Redmine>;
    Redmine() = default;

    struct Answer {
        bool ok = false;
        std::string text;   // the body, when ok
        std::string error;  // what went wrong, with the key taken out
    };
    // One blocking exchange; a body makes it a JSON PUT.
    static Answer Send(const std::string& url, const std::string* body);
    // The answer's JSON, with null members dropped (the tracker writes null for unset dates,
    // numbers and references, which mean "keep the default" here).
    static bool ParseAnswer(const std::string& text, nlohmann::json& out, std::string& error);
    static bool IsBlank(std::string_view text);
    // The URL of a call: {protocol}://{host}/{pathAndQuery}; false with a reason when the
    // configuration cannot be used.
    static bool BuildUrl(const std::string& pathAndQuery, std::string& url, std::string& error);
    static std::string Redact(std::string text);
    static int ProjectId();

    // One exchange read as a T; false with the reason (key taken out) when it failed.
    template <class T>
    static bool Fetch(const std::string& url, const std::string* body, T& result, std::string& error) {
        Answer answer = Send(url, body);
        if (!answer.ok) {
            error = answer.error;
            return false;
        }
        result = T{};
        if (IsBlank(answer.text)) return true;
        nlohmann::json doc;
        if (!ParseAnswer(answer.text, doc, error) || !Engine::FromJson(result, doc, error)) {
            error = Redact("The tracker's answer cannot be read: " + error);
            return false;
        }
        return true;
    }

    template <class T>
    void Run(const std::string& url, const std::string* body, std::function<void(const T&)> succeededEvent,
             ErrorEvent errorEvent) {
        T result{};
        std::string error;
        if (!Fetch(url, body, result, error)) {
            if (errorEvent) errorEvent(error);
            return;
        }
        if (succeededEvent) succeededEvent(result);
    }

    // Every page of a list: the tracker gives at most 100 entries an answer, however many there are.
    template <class List, class Item>
    void ReadAllPages(const std::string& pathAndQuery, std::vector<Item> List::*items,
                      std::function<void(const List&)> succeededEvent, ErrorEvent errorEvent) {
        auto fail = [&](const std::string& message) {
            if (errorEvent) errorEvent(message);
        };
        List all{};
        std::set<long long> seen;
        for (std::size_t offset = 0;;) {
            std::string url, error;
            std::string page = offset == 0 ? pathAndQuery : pathAndQuery + "&offset=" + std::to_string(offset);
            if (!BuildUrl(page, url, error)) return fail(error);
            List part{};
            if (!Fetch(url, nullptr, part, error)) return fail(error);
            const std::size_t received = (part.*items).size();
            // A tracker that ignores the offset sends the first page again: only new ids count.
            std::size_t fresh = 0;
            auto& into = all.*items;
            for (auto& item : part.*items)
                if (seen.insert(item.id).second) {
                    into.push_back(std::move(item));
                    ++fresh;
                }
            if (offset == 0) {
                auto kept = std::move(into);
                all = std::move(part);  // the page's counts, with the items kept above
                all.*items = std::move(kept);
            } else {
                all.total_count = part.total_count;
            }
            offset += received;
            // An empty page ends it too: entries can be closed or removed while we read.
            if (fresh == 0 || offset >= static_cast<std::size_t>(std::max(all.total_count, 0))) break;
        }
        all.offset = 0;  // limit stays the tracker's page size
        if (succeededEvent) succeededEvent(all);
    }

    // The names of the fields of `sent` that `now` does not hold, with both values.
    static std::string FieldsNotTaken(const ::QV::Redmine::UpdateTicket& sent, const ::QV::Redmine::UpdateTicket& now);
};

}  // namespace QV::Redmine
