#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "tarn/engine/content/JsonRecord.h"

namespace QV::Redmine {

// The JSON records of the tracker's REST interface; field names are its JSON keys.

// A named reference (project, tracker, status, priority, author, assignee, version, user, role).
struct Status {
    int id = 0;
    std::string name;

    template <class V>
    void VisitFields(V& v) {
        v("id", id);
        v("name", name);
    }
};

// A custom field of a ticket. The tracker sends one value as a string (or null) and the values
// of a field that allows several as an array (`[]` when none is chosen, with "multiple": true).
struct CustomField {
    int id = 0;
    std::string name;
    bool multiple = false;
    std::string value;                // the value; for several, the values joined with ", "
    std::vector<std::string> values;  // every chosen value (an empty value is none)
};

struct Ticket {
    int id = 0;
    Status project;
    Status tracker;
    Status status;
    Status priority;
    Status author;
    Status assigned_to;
    Status fixed_version;
    std::string subject;
    std::string description;
    std::string start_date;
    std::string due_date;
    int done_ratio = 0;
    std::optional<float> estimated_hours;  // none: no estimate (the tracker's null)
    std::vector<CustomField> custom_fields;
    std::string created_on;
    std::string updated_on;

    template <class V>
    void VisitFields(V& v) {
        v("id", id);
        v("project", project);
        v("tracker", tracker);
        v("status", status);
        v("priority", priority);
        v("author", author);
        v("assigned_to", assigned_to);
        v("fixed_version", fixed_version);
        v("subject", subject);
        v("description", description);
        v("start_date", start_date);
        v("due_date", due_date);
        v("done_ratio", done_ratio);
        v("estimated_hours", estimated_hours);
        v("custom_fields", custom_fields);
        v("created_on", created_on);
        v("updated_on", updated_on);
    }
};

class TicketList {
public:
    std::vector<Ticket> issues;
    int total_count = 0;
    int offset = 0;
    int limit = 0;

    template <class V>
    void VisitFields(V& v) {
        v("issues", issues);
        v("total_count", total_count);
        v("offset", offset);
        v("limit", limit);
    }
};

struct Member {
    int id = 0;
    Status project;
    Status user;
    std::vector<Status> roles;

    template <class V>
    void VisitFields(V& v) {
        v("id", id);
        v("project", project);
        v("user", user);
        v("roles", roles);
    }
};

class MemberList {
public:
    std::vector<Member> memberships;
    int total_count = 0;
    int offset = 0;
    int limit = 0;

    template <class V>
    void VisitFields(V& v) {
        v("memberships", memberships);
        v("total_count", total_count);
        v("offset", offset);
        v("limit", limit);
    }
};

// The writable fields of an issue, in the order the update sends them.
struct UpdateTicket {
    int project_id = 0;
    int tracker_id = 0;
    int status_id = 0;
    int priority_id = 0;
    int assigned_to_id = 0;  // 0: nobody, sent as "" (the tracker refuses an assignee 0)
    std::string subject;
    std::string description;
    std::string start_date;
    std::string due_date;
    int done_ratio = 0;
    // Sent as null when there is none: a number 0 would give the ticket an estimate of 0.
    std::optional<float> estimated_hours;

    UpdateTicket() = default;
    explicit UpdateTicket(const Ticket& ticket)
        : project_id(ticket.project.id),
          tracker_id(ticket.tracker.id),
          status_id(ticket.status.id),
          priority_id(ticket.priority.id),
          assigned_to_id(ticket.assigned_to.id),
          subject(ticket.subject),
          description(ticket.description),
          start_date(ticket.start_date),
          due_date(ticket.due_date),
          done_ratio(ticket.done_ratio),
          estimated_hours(ticket.estimated_hours) {}

    template <class V>
    void VisitFields(V& v) {
        v("project_id", project_id);
        v("tracker_id", tracker_id);
        v("status_id", status_id);
        v("priority_id", priority_id);
        v("assigned_to_id", assigned_to_id);
        v("subject", subject);
        v("description", description);
        v("start_date", start_date);
        v("due_date", due_date);
        v("done_ratio", done_ratio);
        v("estimated_hours", estimated_hours);
    }
};

// The tracker's answer for one ticket.
class TicketAnswer {
public:
    Ticket issue;

    template <class V>
    void VisitFields(V& v) {
        v("issue", issue);
    }
};

class RequestUpdateTicket {
public:
    UpdateTicket issue;

    RequestUpdateTicket() = default;
    explicit RequestUpdateTicket(const Ticket& ticket) : issue(ticket) {}

    template <class V>
    void VisitFields(V& v) {
        v("issue", issue);
    }
};

// The answer to an update; its content is not used.
struct Response {
    template <class V>
    void VisitFields(V&) {}
};

}  // namespace QV::Redmine

template <>
struct Engine::FieldCodec<QV::Redmine::CustomField> {
    static bool Read(QV::Redmine::CustomField& out, const nlohmann::json& j, JsonReadContext& ctx);
    static nlohmann::json Write(const QV::Redmine::CustomField& field, const JsonWriteContext&);
};
