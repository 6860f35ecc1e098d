/*
 * Runs the Redmine client against a fake tracker and checks both what the callbacks receive and
 * what the tracker ends up storing. A request goes from the client to FakeTracker, which hands it
 * to an answer function: the TrackerModel by default, or a lambda where a test needs special
 * paging. The fixture's set-up installs content, captures the log, points the client's
 * configuration at the fake host and gives it the access key. Configuration and key are set
 * through static calls and so outlive a test, which is why the tear-down clears them. The client's
 * calls are expected to have finished when they return, so results are checked straight
 * afterwards.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tarn/engine/content/Content.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/devtools/Redmine.h"
#include "tarn/tests/framework/devtools/FakeTracker.h"

// The client against answers a real tracker gave. The recorded answers live beside the clone, in
// ../shared/fixtures/redmine; a tracker model built from them answers the way that tracker does:
// pages of at most `limit` (25 unless asked, never more than 100), the key taken only from the
// X-Redmine-API-Key header, an assignee of 0 refused, a status its workflow does not allow
// silently left as it was.

using namespace QV::Redmine;
using Json = nlohmann::ordered_json;

namespace {

// The fixture gives this value to the client and the model compares the request header with it, so
// the two sides have to use the same constant.
const std::string kKey = "7c1e0b2a9d4f6e8a0b1c2d3e4f5a6b7c8d9e0f1a";
constexpr int kProject = 2;

std::filesystem::path RecordedDir() { return std::filesystem::path(TARN_SOURCE_DIR) / ".." / "shared" / "fixtures" / "redmine"; }

struct Recorded {
    int status = 0;
    std::string body;
};

// NAME.headers starts with the status line; NAME.body is the body exactly as sent.
std::optional<Recorded> LoadRecorded(const std::string& name) {
    // Binary mode keeps line endings as recorded; a later test compares a description that
    // contains \r\n.
    std::ifstream headers(RecordedDir() / (name + ".headers"), std::ios::binary);
    std::ifstream body(RecordedDir() / (name + ".body"), std::ios::binary);
    // Both halves are needed: a status without a body, or the reverse, counts as no recording.
    if (!headers || !body) return std::nullopt;
    std::string statusLine;
    std::getline(headers, statusLine);
    std::istringstream line(statusLine);
    std::string version;
    Recorded r;
    // Splits at blanks: "HTTP/1.1 200 OK" puts "HTTP/1.1" in version and 200 in status, and the
    // reason phrase stays unread. An empty first line leaves status at 0.
    line >> version >> r.status;
    std::ostringstream text;
    text << body.rdbuf();
    r.body = text.str();
    return r;
}

// Throws instead of returning an empty answer, so that a missing recording cannot pass for
// something the tracker said. The message holds the path without its .headers or .body ending.
Recorded Need(const std::string& name) {
    auto r = LoadRecorded(name);
    if (!r) throw std::runtime_error("recorded tracker answer missing: " + (RecordedDir() / name).string());
    return *r;
}

// The tracker, its tickets and members taken from the recorded answers.
class TrackerModel {
public:
    // Parses the recordings afresh for each model, so tickets changed by one test do not show up
    // in the next.
    TrackerModel() {
        Json list = Json::parse(Need("issues-list").body);
        issues = list["issues"];
        Json members = Json::parse(Need("memberships").body);
        memberships = members["memberships"];
    }

    // Public so that tests can swap in longer lists before a call and compare the stored tickets
    // after it.
    Json issues = Json::array();
    Json memberships = Json::array();
    std::set<int> refusedStatuses;  // the workflow does not allow moving to these
    // Refused updates are in here too, because Update() records the body before it checks it.
    std::vector<Json> updates;      // the bodies of the updates received

    // The key is checked before the path is looked at, so a wrong key gets the same refusal for
    // whatever was asked. The lock is held for the whole request, which keeps an update and a list
    // read from overlapping.
    FakeTracker::Reply operator()(const FakeTracker::Seen& s) {
        std::lock_guard lock(mutex);
        auto keyHeader = s.headers.find("X-Redmine-API-Key");
        if (keyHeader == s.headers.end() || keyHeader->second != kKey) return Reply(Need("wrong-key"));
        // An empty "key" parameter passes, a filled one is refused even when the header is right.
        // The client does send the parameter empty, so its mere presence must not be an error.
        if (s.params.count("key") && !s.params.find("key")->second.empty()) return Reply(Need("wrong-key"));
        if (s.method == "GET" && s.path == "/issues.json") {
            // A request without project_id yields "" here, which differs from "2", and is refused
            // like a wrong project.
            if (Param(s, "project_id") != std::to_string(kProject)) return Reply(Need("missing-project"));
            return Page("issues", issues, s);
        }
        if (s.method == "GET" && s.path == "/projects/" + std::to_string(kProject) + "/memberships.json")
            return Page("memberships", memberships, s);
        if (s.path.starts_with("/issues/") && s.path.ends_with(".json")) {
            // Skips the 8 characters of "/issues/": for "/issues/463.json" atoi sees "463.json"
            // and stops at the dot, giving 463. Text without leading digits gives 0.
            int id = std::atoi(s.path.substr(8).c_str());
            Json* issue = Find(id);
            // The recorded not-found answer for a project serves for unknown tickets as well.
            if (!issue) return Reply(Need("missing-project"));
            if (s.method == "GET") return {200, Json{{"issue", *issue}}.dump()};
            if (s.method == "PUT") return Update(*issue, Json::parse(s.body));
        }
        // Reached by unknown paths, and by known ticket paths with a method other than GET or PUT.
        return {404, ""};
    }

    // The pointer leads into the issues array, so it is valid until that array is replaced or
    // resized. It takes no lock: operator() calls it while already holding the mutex, and locking
    // a std::mutex twice in one thread is not allowed.
    Json* Find(int id) {
        for (auto& i : issues)
            if (i["id"] == id) return &i;
        return nullptr;
    }

private:
    static FakeTracker::Reply Reply(const Recorded& r) { return {r.status, r.body}; }
    static std::string Param(const FakeTracker::Seen& s, const std::string& name) {
        auto it = s.params.find(name);
        return it == s.params.end() ? "" : it->second;
    }

    // Answers one slice along with the full count. With 112 tickets, limit 100 and offset 100 the
    // page holds entries 100 to 111, twelve in all, while total_count stays 112. An offset past
    // the end gives an empty page, not an error.
    FakeTracker::Reply Page(const char* name, const Json& all, const FakeTracker::Seen& s) {
        int limit = Param(s, "limit").empty() ? 25 : std::atoi(Param(s, "limit").c_str());
        // A limit of 500 becomes 100, and 0 or text that is not a number becomes 1.
        limit = std::clamp(limit, 1, 100);
        int offset = Param(s, "offset").empty() ? 0 : std::atoi(Param(s, "offset").c_str());
        // Made an array explicitly so that an empty page is written as [] and not as null.
        Json page = Json::array();
        for (int i = offset; i < static_cast<int>(all.size()) && i < offset + limit; ++i) page.push_back(all[i]);
        return {200, Json{{name, page}, {"total_count", all.size()}, {"offset", offset}, {"limit", limit}}.dump()};
    }

    // The two refusals come before the first assignment, so a refused update leaves the ticket
    // exactly as it was. After them each field is copied just when the body contains it.
    FakeTracker::Reply Update(Json& issue, const Json& body) {
        updates.push_back(body);
        const Json& u = body["issue"];
        // Catches the number 0 alone. The empty string is the way to clear an assignee and is
        // dealt with further down.
        if (u.contains("assigned_to_id") && u["assigned_to_id"].is_number() && u["assigned_to_id"] == 0)
            return Reply(Need("update-assignee-zero"));
        if (u.contains("subject") && u["subject"] == "") return Reply(Need("update-blank-subject"));
        if (u.contains("subject")) issue["subject"] = u["subject"];
        if (u.contains("description")) issue["description"] = u["description"];
        if (u.contains("estimated_hours")) issue["estimated_hours"] = u["estimated_hours"];
        if (u.contains("done_ratio")) issue["done_ratio"] = u["done_ratio"];
        // A refused status is skipped while the other fields are still stored, and the answer is
        // the same success as otherwise. The client can notice it only by comparing the ticket
        // afterwards.
        if (u.contains("status_id") && !refusedStatuses.count(u["status_id"].get<int>()))
            issue["status"] = Json{{"id", u["status_id"]}, {"name", "Status " + u["status_id"].dump()}};
        if (u.contains("assigned_to_id")) {
            // Removes the key instead of storing an empty value, so that a cleared ticket looks
            // like one that never had an assignee.
            if (u["assigned_to_id"] == "") issue.erase("assigned_to");
            else issue["assigned_to"] = Json{{"id", u["assigned_to_id"]}, {"name", "Someone"}};
        }
        return Reply(Need("update-ok"));
    }

    // Guards the handling of requests. Tests touch the public members without it, which relies on
    // no request being under way at that moment.
    std::mutex mutex;
};

struct LoggedLine {
    Engine::LogLevel level;
    std::string text;
};

// Holds the client, the fake tracker and the captured log for one test. The helpers check that
// exactly one callback ran, so a call that reports nothing, or reports twice, fails even where a
// test does not look for it.
class RedmineTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in the set-up keeps the test body from running, so missing recordings
        // show as this one message instead of many follow-up failures.
        ASSERT_TRUE(std::filesystem::exists(RecordedDir() / "issues-list.body"))
            << "the recorded tracker answers belong in " << RecordedDir();
        // Copies the text before the variable is removed, as the pointer from getenv need not
        // outlive that. Unsetting it keeps a key from the developer's shell out of the tests;
        // savedEnv stays empty if there was none, and then nothing is put back.
        if (const char* env = std::getenv(RedmineConfig::AccessKeyEnvironment)) savedEnv = env;
        unsetenv(RedmineConfig::AccessKeyEnvironment);
        Engine::Content::Install(rt, std::string(TARN_SOURCE_DIR) + "/content");
        // The line arrives as a string_view, so it is copied into a string before it is kept for
        // later checks.
        sink = Engine::Log::AddSink(
            [this](Engine::LogLevel level, std::string_view line) { logged.push_back({level, std::string(line)}); });
        model = std::make_shared<TrackerModel>();
        // The lambda shares ownership of the model, so the model lives as long as the answer
        // function does. Changes a test makes through `model` show in the next answer because it
        // is the same object.
        tracker.Answer([m = model](const FakeTracker::Seen& s) { return (*m)(s); });
        auto config = std::make_shared<RedmineConfig>();
        config->SetProtocol("http");
        config->SetHostName(tracker.Host());
        config->SetProjectId(kProject);
        RedmineConfig::SetInstance(config);
        Redmine::SetAccessKey(kKey);
    }
    void TearDown() override {
        Redmine::SetAccessKey(std::nullopt);
        RedmineConfig::SetInstance(nullptr);
        // The sink captured `this`, so it has to go before the fixture is destroyed; a line logged
        // later would otherwise write into a dead vector.
        Engine::Log::RemoveSink(sink);
        if (savedEnv) setenv(RedmineConfig::AccessKeyEnvironment, savedEnv->c_str(), 1);
    }

    // Reads the whole list. On failure it records a test failure with the first error and returns
    // an empty list, so callers must check the size before indexing.
    TicketList Tickets() {
        Outcome<TicketList> out;
        Redmine::Instance()->GetTicketList(out.OnSuccess(), out.OnError());
        EXPECT_EQ(out.succeeded, 1) << out.FirstError();
        return out.value.value_or(TicketList{});
    }
    // Fetches the complete list again on each call, which adds requests to the tracker's record
    // and gives the ticket as the tracker holds it now.
    Ticket TicketById(int id) {
        // The loop binds to a member of the returned temporary, which keeps the whole list alive
        // until the loop ends.
        for (const Ticket& t : Tickets().issues)
            if (t.id == id) return t;
        ADD_FAILURE() << "no ticket " << id;
        return {};
    }
    // Updates `t`; the error text, or "" on success.
    std::string Update(const Ticket& t) {
        int succeeded = 0;
        std::vector<std::string> errors;
        Redmine::Instance()->UpdateTicket(t, [&] { ++succeeded; }, [&](const std::string& e) { errors.push_back(e); });
        // One success and no error, or no success and one error, both add up to 1.
        EXPECT_EQ(succeeded + errors.size(), 1u);
        return errors.empty() ? "" : errors[0];
    }
    // Copies of the recorded tickets (or members) with fresh ids, up to `count`.
    static Json Grown(const Json& recorded, std::size_t count, int firstId) {
        // Walks the recorded entries in a circle: with 4 of them, entry 5 of the result is a copy
        // of entry 1. Ids run from firstId without a gap, so 112 copies from 1000 end at 1111. The
        // recorded array must not be empty, since its size is the divisor.
        Json out = Json::array();
        for (std::size_t i = 0; i < count; ++i) {
            Json copy = recorded[i % recorded.size()];
            copy["id"] = firstId + static_cast<int>(i);
            out.push_back(copy);
        }
        return out;
    }

    Engine::Runtime rt;
    FakeTracker tracker;
    std::shared_ptr<TrackerModel> model;
    std::optional<std::string> savedEnv;
    std::vector<LoggedLine> logged;
    // The handle AddSink returned, needed to remove that same sink again.
    int sink = 0;
};

}  // namespace

TEST_F(RedmineTrackerTest, ReadsTheTrackersTicketList) {
    TicketList list = Tickets();
    ASSERT_EQ(list.issues.size(), 4u);
    EXPECT_EQ(list.total_count, 4);
    std::vector<int> ids;
    for (const Ticket& t : list.issues) ids.push_back(t.id);
    // The order counts, not just the set: the indexes used below depend on it, with ticket 462 at
    // index 3 and 463 at index 2.
    EXPECT_EQ(ids, (std::vector<int>{465, 464, 463, 462}));
    const Ticket& crash = list.issues[3];
    EXPECT_EQ(crash.assigned_to.name, "John Smith");
    EXPECT_EQ(crash.description, "Steps:\r\n1. Build the gold mine\r\n2. Wait for the helicopter");
    EXPECT_EQ(crash.due_date, "2026-12-31");
    EXPECT_EQ(list.issues[0].subject, "日本語の件名 — \"quoted\"");
    // A missing assignee reads as id 0, a number the tracker refuses in an update, so the client
    // has to translate it when writing back.
    EXPECT_EQ(list.issues[2].assigned_to.id, 0) << "no assignee";
    // 2.5 has an exact float value, so comparing with == is sound here.
    EXPECT_EQ(crash.estimated_hours, 2.5f);
    EXPECT_FALSE(list.issues[2].estimated_hours.has_value()) << "no estimate";

    // Custom fields: one value or null, several values or none ([]).
    struct FieldCase {
        std::size_t ticket, field;
        bool multiple;
        std::string value;
        std::vector<std::string> values;
    };
    // A single field gives its text in `value` and the same text as the one entry of `values`;
    // null gives "" and no entries. A multiple field joins its entries with ", ", so Phone and
    // Tablet become "Phone, Tablet".
    const std::vector<FieldCase> fields = {
        {0, 0, false, "", {}},
        {1, 1, true, "", {}},
        {2, 0, false, "", {}},
        {2, 1, true, "Phone, Tablet", {"Phone", "Tablet"}},
        {3, 0, false, "118", {"118"}},
    };
    for (const auto& c : fields) {
        SCOPED_TRACE(testing::Message() << "ticket " << c.ticket << " field " << c.field);
        // Fatal, because the next line indexes with this number.
        ASSERT_LT(c.field, list.issues[c.ticket].custom_fields.size());
        const CustomField& f = list.issues[c.ticket].custom_fields[c.field];
        EXPECT_EQ(f.multiple, c.multiple);
        EXPECT_EQ(f.value, c.value);
        EXPECT_EQ(f.values, c.values);
    }
    EXPECT_EQ(list.issues[2].custom_fields[1].name, "Device");
}

TEST_F(RedmineTrackerTest, UnassignedTicketCanBeUpdatedAndStaysUnassigned) {
    Ticket t = TicketById(463);
    t.subject = "Show the stage number on the result screen";
    EXPECT_EQ(Update(t), "");
    ASSERT_EQ(model->updates.size(), 1u);
    // The id 0 read for "nobody" must go out as an empty string: the model would refuse the number
    // and the subject would not be stored.
    EXPECT_EQ(model->updates[0]["issue"]["assigned_to_id"], "");
    EXPECT_EQ((*model->Find(463))["subject"], "Show the stage number on the result screen");
    EXPECT_FALSE(model->Find(463)->contains("assigned_to"));

    // A ticket that has an assignee keeps sending its id.
    Ticket assigned = TicketById(462);
    EXPECT_EQ(Update(assigned), "");
    EXPECT_EQ(model->updates.back()["issue"]["assigned_to_id"], 5);
}

TEST_F(RedmineTrackerTest, TicketWrittenBackUnchangedStaysUnchanged) {
    // A full copy taken before the first update, since the updates change the model's own tickets.
    const Json before = model->issues;
    // The order fixes the position in `updates`: 463 comes third, hence index 2 below.
    for (int id : {465, 464, 463, 462}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Update(TicketById(id)), "");
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i]["id"].get<int>());
        EXPECT_EQ(model->issues[i]["estimated_hours"], before[i]["estimated_hours"]);
        EXPECT_EQ(model->issues[i]["status"]["id"], before[i]["status"]["id"]);
        EXPECT_EQ(model->issues[i].contains("assigned_to"), before[i].contains("assigned_to"));
    }
    ASSERT_FALSE(model->updates.empty());
    const Json& noEstimate = model->updates[2]["issue"];  // 463 has none
    // Leaving the field out or sending null both mean no estimate. A 0 would turn the missing
    // estimate into a real one of zero hours.
    EXPECT_TRUE(!noEstimate.contains("estimated_hours") || noEstimate["estimated_hours"].is_null())
        << noEstimate.dump();
}

TEST_F(RedmineTrackerTest, AccessKeyTravelsOnlyInTheHeader) {
    Tickets();
    Ticket t = TicketById(462);
    EXPECT_EQ(Update(t), "");
    auto seen = tracker.Requests();
    // Two list reads, one direct and one inside TicketById, plus at least the update itself.
    ASSERT_GE(seen.size(), 3u);
    for (const auto& s : seen) {
        SCOPED_TRACE(s.method + " " + s.target);
        EXPECT_EQ(s.target.find(kKey), std::string::npos) << "the key never appears in a URL";
        // The parameter is present once and empty, so the key's value travels in the header alone.
        ASSERT_EQ(s.params.count("key"), 1u);
        EXPECT_EQ(s.params.find("key")->second, "");
        auto header = s.headers.find("X-Redmine-API-Key");
        ASSERT_NE(header, s.headers.end());
        EXPECT_EQ(header->second, kKey);
    }
}

TEST_F(RedmineTrackerTest, RefusalsOfTheTrackerReachTheErrorCallback) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string inMessage;
    };
    auto config = RedmineConfig::Instance();
    // Each step changes live state: the key through its static setter, the project through the
    // configuration object the client is using.
    const std::vector<Case> cases = {
        {"a key the tracker does not know", [] { Redmine::SetAccessKey("not-the-key"); }, "HTTP 401"},
        {"a project that is not there", [&] { config->SetProjectId(999); }, "HTTP 404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        Outcome<TicketList> out;
        Redmine::Instance()->GetTicketList(out.OnSuccess(), out.OnError());
        EXPECT_EQ(out.succeeded, 0);
        ASSERT_EQ(out.errors.size(), 1u);
        EXPECT_NE(out.errors[0].find(c.inMessage), std::string::npos) << out.errors[0];
        // Put back after each case, so that the next one fails for its own reason and the update
        // at the end reaches the tracker.
        Redmine::SetAccessKey(kKey);
        config->SetProjectId(kProject);
    }

    Ticket t = TicketById(463);
    t.subject = "";
    std::string error = Update(t);
    // The text comes from the tracker's answer body, so the client has to pass the reason on and
    // not merely the status.
    EXPECT_NE(error.find("Subject cannot be blank"), std::string::npos) << error;
}

TEST_F(RedmineTrackerTest, ListsAreReadPageByPageToTheTotalCount) {
    // 112 is above the largest page of 100, so no single request can bring the whole list. The 32
    // members exceed the default page of 25; their ids run from 10 to 41.
    model->issues = Grown(model->issues, 112, 1000);
    model->memberships = Grown(model->memberships, 32, 10);
    TicketList tickets = Tickets();
    ASSERT_EQ(tickets.issues.size(), 112u);
    EXPECT_EQ(tickets.total_count, 112);
    // Comparing id by id finds gaps, repeats and swapped pages, which the size alone would miss.
    for (std::size_t i = 0; i < tickets.issues.size(); ++i) ASSERT_EQ(tickets.issues[i].id, 1000 + static_cast<int>(i));

    Outcome<MemberList> members;
    Redmine::Instance()->GetMemberList(members.OnSuccess(), members.OnError());
    ASSERT_EQ(members.succeeded, 1) << members.FirstError();
    ASSERT_EQ(members.value->memberships.size(), 32u);
    EXPECT_EQ(members.value->memberships.back().id, 41);
    EXPECT_EQ(members.value->total_count, 32);
}

// A tracker that ignores "offset" answers the first page every time: the list keeps each ticket
// once and stops at the page that brings nothing new, instead of appending the same page again.
TEST_F(RedmineTrackerTest, ATrackerIgnoringTheOffsetGivesEachTicketOnce) {
    model->issues = Grown(model->issues, 250, 1000);
    Json first = Json::array();
    for (int i = 0; i < 100; ++i) first.push_back(model->issues[static_cast<std::size_t>(i)]);
    int requests = 0;
    tracker.Answer([&](const FakeTracker::Seen&) {
        ++requests;
        // total_count stays at 250 although 100 different tickets are ever sent, so waiting for
        // the count to be reached would go on without end. The second request brings nothing new
        // and is the last.
        return FakeTracker::Reply{200, Json{{"issues", first}, {"total_count", 250}, {"offset", 0}, {"limit", 100}}.dump()};
    });
    TicketList tickets = Tickets();
    ASSERT_EQ(tickets.issues.size(), 100u);
    for (std::size_t i = 0; i < tickets.issues.size(); ++i) ASSERT_EQ(tickets.issues[i].id, 1000 + static_cast<int>(i));
    EXPECT_EQ(requests, 2);
}

TEST_F(RedmineTrackerTest, RecordedPagesAreJoined) {
    const Recorded first = Need("issues-page1"), second = Need("issues-page2");
    tracker.Answer([&](const FakeTracker::Seen& s) {
        auto offset = s.params.find("offset");
        // The second page is given for offset 2 exactly. The client must therefore advance by the
        // tickets it received; advancing by a limit of 100 would bring the first page again.
        bool later = offset != s.params.end() && offset->second == "2";
        const Recorded& r = later ? second : first;
        return FakeTracker::Reply{r.status, r.body};
    });
    TicketList list = Tickets();
    std::vector<int> ids;
    for (const Ticket& t : list.issues) ids.push_back(t.id);
    EXPECT_EQ(ids, (std::vector<int>{465, 464, 463, 462}));
    EXPECT_EQ(tracker.Requests().size(), 2u);
}

TEST_F(RedmineTrackerTest, UpdateThatDidNotTakeIsReported) {
    // The model will answer success to a move to status 3 and keep the old one, so the error below
    // has to come from the client's own comparison.
    model->refusedStatuses = {3};
    Ticket t = TicketById(463);
    t.status.id = 3;
    t.subject = "Show the stage number (resolved)";
    std::string error = Update(t);
    EXPECT_NE(error.find("status_id"), std::string::npos) << error;
    // The report has to name just the field that was not stored; the new subject was accepted in
    // the same update.
    EXPECT_EQ(error.find("subject"), std::string::npos) << "the subject did take: " << error;
    EXPECT_EQ((*model->Find(463))["status"]["id"], 1);

    // Moves the workflow allows are plain successes.
    t = TicketById(463);
    // Status 2 is not in the refused set. The ticket was read again first, so it carries the
    // subject stored by the previous update.
    t.status.id = 2;
    EXPECT_EQ(Update(t), "");
}

TEST_F(RedmineTrackerTest, AnswersAreLoggedAtDebugLevelAndTheirSizeAtInfo) {
    Tickets();
    bool sizeAtInfo = false, bodyAtDebug = false;
    for (const auto& line : logged) {
        bool body = line.text.find("Crash when the helicopter lands") != std::string::npos;
        // Covers the levels above Info as well, so a warning or an error may not contain the
        // answer either.
        if (line.level >= Engine::LogLevel::Info) {
            EXPECT_FALSE(body) << "the answer itself is not logged at info level";
            sizeAtInfo = sizeAtInfo || line.text.find("bytes") != std::string::npos;
        } else {
            bodyAtDebug = bodyAtDebug || body;
        }
    }
    EXPECT_TRUE(sizeAtInfo);
    EXPECT_TRUE(bodyAtDebug);
}
