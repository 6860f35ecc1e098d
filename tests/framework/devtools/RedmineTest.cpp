/*
 * Tests the Redmine client against a fake tracker: a test points a copy of the shipped
 * configuration at it, sets the answer, calls the client, then compares the recorded requests and
 * the callback results. The callbacks have run by the time a client call returns, so results are
 * read straight after it with no waiting. The access key can come from the configuration, the
 * environment or a value set at run time, so the fixture controls the environment variable around
 * each test. Captured log lines show what the client logs and that the key stays out of it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tarn/engine/content/Content.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/devtools/Redmine.h"
#include "tarn/tests/framework/devtools/FakeTracker.h"

using namespace QV::Redmine;

namespace {

// The first ticket fills most fields and has null for a few; the second leaves out assigned_to and
// custom_fields altogether. Together they cover values that are present, null and absent.
const char* kTicketAnswer = R"({
  "issues": [
    {"id": 42, "project": {"id": 1, "name": "Tarn"}, "tracker": {"id": 2, "name": "Feature"},
     "status": {"id": 1, "name": "New", "is_closed": false}, "priority": {"id": 3, "name": "High"},
     "author": {"id": 5, "name": "Aiko"}, "assigned_to": {"id": 6, "name": "Ren"},
     "subject": "Gold pile overflows", "description": "Stack goes past the roof",
     "start_date": "2024-05-01", "due_date": null, "done_ratio": 30, "is_private": false,
     "estimated_hours": 2.5, "total_estimated_hours": null,
     "custom_fields": [{"id": 1, "name": "Build", "value": "118"}, {"id": 2, "name": "Device", "value": null}],
     "created_on": "2024-05-01T10:00:00Z", "updated_on": "2024-05-02T11:30:00Z", "closed_on": null},
    {"id": 43, "project": {"id": 1, "name": "Tarn"}, "tracker": {"id": 1, "name": "Bug"},
     "status": {"id": 2, "name": "In Progress"}, "priority": {"id": 2, "name": "Normal"},
     "author": {"id": 5, "name": "Aiko"}, "subject": "No assignee yet", "description": "",
     "start_date": null, "due_date": null, "done_ratio": 0, "estimated_hours": null,
     "created_on": "2024-05-03T09:00:00Z", "updated_on": "2024-05-03T09:00:00Z"}
  ],
  "total_count": 2, "offset": 0, "limit": 100
})";

// The second entry belongs to a group and has no user member. Its limit of 25 differs from the 100
// the client asks for, so the test can tell the reported value from the requested one.
const char* kMemberAnswer = R"({
  "memberships": [
    {"id": 7, "project": {"id": 1, "name": "Tarn"}, "user": {"id": 6, "name": "Ren"},
     "roles": [{"id": 3, "name": "Manager"}, {"id": 4, "name": "Developer", "inherited": true}]},
    {"id": 8, "project": {"id": 1, "name": "Tarn"}, "group": {"id": 9, "name": "QA"}, "roles": []}
  ],
  "total_count": 2, "offset": 0, "limit": 25
})";

class RedmineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // getenv returns a pointer into the environment, which unsetenv may invalidate, so the
        // value is copied into a string first. An empty optional records that the variable was not
        // set.
        if (const char* env = std::getenv(RedmineConfig::AccessKeyEnvironment)) savedEnv = env;
        // A key set on the machine that runs the tests would otherwise win over the configured one
        // and change what is sent.
        unsetenv(RedmineConfig::AccessKeyEnvironment);
        Engine::Content::Install(rt, std::string(TARN_SOURCE_DIR) + "/content");
        // The level is ignored, so LoggedAnything searches every line that reaches the sink, not
        // just errors.
        sink = Engine::Log::AddSink([this](Engine::LogLevel, std::string_view line) { logged.emplace_back(line); });
    }
    void TearDown() override {
        Engine::Log::RemoveSink(sink);
        // Tests may set the variable themselves, so it is put back to its earlier value, or
        // removed if there was none, before the next test.
        if (savedEnv) setenv(RedmineConfig::AccessKeyEnvironment, savedEnv->c_str(), 1);
        else unsetenv(RedmineConfig::AccessKeyEnvironment);
    }

    // The shipped configuration, pointed at the fake tracker over plain HTTP.
    std::shared_ptr<RedmineConfig> UseTracker(const std::string& host) {
        // The settings are changed on a copy, which leaves the shipped object as it was.
        // EXPECT_TRUE does not end the function, so a null result falls back to a default
        // configuration. The returned pointer is the installed object itself: setters called on it
        // later affect the next request.
        auto shipped = RedmineConfig::Instance();
        EXPECT_TRUE(shipped);
        auto config = std::make_shared<RedmineConfig>(shipped ? *shipped : RedmineConfig());
        config->SetProtocol("http");
        config->SetHostName(host);
        RedmineConfig::SetInstance(config);
        return config;
    }

    bool LoggedAnything(const std::string& text) const {
        for (auto& line : logged)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    Engine::Runtime rt;
    FakeTracker tracker;
    std::optional<std::string> savedEnv;
    std::vector<std::string> logged;
    int sink = 0;
};

}  // namespace

TEST_F(RedmineTest, ShippedConfigurationNamesNoHostAndNoKey) {
    auto config = RedmineConfig::Instance();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->Protocol(), "https");
    EXPECT_EQ(config->HostName(), "");
    EXPECT_EQ(config->ProjectId(), 1);
    EXPECT_EQ(Redmine::AccessKey(), "");

    Outcome<TicketList> out;
    Redmine::Instance()->GetTicketList(out.OnSuccess(), out.OnError());
    EXPECT_EQ(out.succeeded, 0);
    ASSERT_EQ(out.errors.size(), 1u);
    // The message has to name the hostName setting, so that its reader knows what to fill in.
    EXPECT_NE(out.errors[0].find("hostName"), std::string::npos) << out.errors[0];
}

TEST_F(RedmineTest, TicketListAsksForProjectOneAndReadsTheTrackersAnswer) {
    UseTracker(tracker.Host());
    tracker.Answer(200, kTicketAnswer);
    Outcome<TicketList> out;
    Redmine::Instance()->GetTicketList(out.OnSuccess(), out.OnError());

    auto seen = tracker.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/issues.json?project_id=1&key=&limit=100");

    // The streamed message is evaluated only when the assertion fails, and then errors has at
    // least one entry, so errors[0] exists.
    ASSERT_TRUE(out.errors.empty()) << out.errors[0];
    ASSERT_EQ(out.succeeded, 1);
    const TicketList& list = *out.value;
    EXPECT_EQ(list.total_count, 2);
    EXPECT_EQ(list.limit, 100);
    ASSERT_EQ(list.issues.size(), 2u);
    const Ticket& t = list.issues[0];
    EXPECT_EQ(t.id, 42);
    EXPECT_EQ(t.tracker.name, "Feature");
    EXPECT_EQ(t.assigned_to.id, 6);
    EXPECT_EQ(t.subject, "Gold pile overflows");
    EXPECT_EQ(t.due_date, "") << "null reads as unset";
    EXPECT_EQ(t.estimated_hours, 2.5f);
    ASSERT_EQ(t.custom_fields.size(), 2u);
    EXPECT_EQ(t.custom_fields[0].value, "118");
    EXPECT_EQ(t.updated_on, "2024-05-02T11:30:00Z");
    // An absent assignee leaves the id at 0, while estimated_hours is an optional, which keeps "no
    // estimate" apart from an estimate of 0 hours.
    EXPECT_EQ(list.issues[1].assigned_to.id, 0) << "no assignee";
    EXPECT_FALSE(list.issues[1].estimated_hours.has_value()) << "no estimate";
    EXPECT_TRUE(LoggedAnything("Gold pile overflows")) << "the answer goes to the engine log";
}

TEST_F(RedmineTest, MemberListOfTheConfiguredProject) {
    // The project is changed after the configuration was installed, and the 12 still shows up in
    // the request path below.
    UseTracker(tracker.Host())->SetProjectId(12);
    tracker.Answer(200, kMemberAnswer);
    Outcome<MemberList> out;
    Redmine::Instance()->GetMemberList(out.OnSuccess(), out.OnError());

    auto seen = tracker.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/projects/12/memberships.json?key=&limit=100") << "the tracker's own default is 25";
    ASSERT_EQ(out.succeeded, 1) << (out.errors.empty() ? "" : out.errors[0]);
    const MemberList& list = *out.value;
    ASSERT_EQ(list.memberships.size(), 2u);
    EXPECT_EQ(list.memberships[0].user.name, "Ren");
    ASSERT_EQ(list.memberships[0].roles.size(), 2u);
    EXPECT_EQ(list.memberships[0].roles[1].name, "Developer");
    EXPECT_EQ(list.memberships[1].user.id, 0) << "a group membership has no user";
    EXPECT_EQ(list.limit, 25);
}

TEST_F(RedmineTest, UpdateSendsTheWritableFieldsAndTakesAnEmptyAnswerAsSuccess) {
    UseTracker(tracker.Host());
    Ticket t;
    t.id = 42;
    t.project = {1, "Tarn"};
    t.tracker = {2, "Feature"};
    t.status = {3, "Resolved"};
    t.priority = {4, "Urgent"};
    t.assigned_to = {6, "Ren"};
    t.author = {5, "Aiko"};
    t.subject = "Gold \"pile\" overflows";
    t.description = "Stack\ngoes past the roof";
    t.start_date = "2024-05-01";
    t.due_date = "2024-05-09";
    t.done_ratio = 100;
    t.estimated_hours = 2.5f;
    // References go out as bare ids, and the author, though set on the ticket, is not sent. The
    // comparison is on the exact text, so the order of the keys counts too. In these raw strings
    // \" and \n are JSON escapes, not a plain quote and a line break.
    const std::string expected =
        R"({"issue":{"project_id":1,"tracker_id":2,"status_id":3,"priority_id":4,"assigned_to_id":6,)"
        R"("subject":"Gold \"pile\" overflows","description":"Stack\ngoes past the roof","start_date":"2024-05-01",)"
        R"("due_date":"2024-05-09","done_ratio":100,"estimated_hours":2.5}})";
    EXPECT_EQ(Redmine::UpdateBody(t), expected);

    // The tracker's usual answers to a successful update.
    const std::vector<FakeTracker::Reply> answers = {{204, ""}, {200, ""}, {200, " "}, {200, "{}"}};
    for (const auto& answer : answers) {
        SCOPED_TRACE(testing::Message() << answer.status << " \"" << answer.body << "\"");
        // The update is read back: the tracker then holds what was sent.
        const std::string stored = R"({"issue":)" + Engine::ToJson(t).dump() + "}";
        // The PUT gets the answer under test, and the GET that follows gets the ticket as it was
        // sent. The lambda refers to this pass's answer and stored, so each pass must install a
        // new one before it sends anything.
        tracker.Answer([&](const FakeTracker::Seen& s) {
            return s.method == "PUT" ? answer : FakeTracker::Reply{200, stored};
        });
        int succeeded = 0;
        std::vector<std::string> errors;
        Redmine::Instance()->UpdateTicket(t, [&] { ++succeeded; }, [&](const std::string& e) { errors.push_back(e); });
        EXPECT_EQ(succeeded, 1);
        EXPECT_TRUE(errors.empty()) << errors[0];
    }
    auto seen = tracker.Requests();
    // Each update makes two requests, the PUT and the GET that reads it back, so four answers give
    // eight. seen[0] and seen[1] are the pair from the first pass.
    ASSERT_EQ(seen.size(), 2 * answers.size());
    EXPECT_EQ(seen[0].method, "PUT");
    EXPECT_EQ(seen[0].target, "/issues/42.json?key=&limit=100");
    EXPECT_EQ(seen[0].contentType, "application/json");
    EXPECT_EQ(seen[0].body, expected);
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].target, "/issues/42.json?key=");
}

TEST_F(RedmineTest, FailuresReachOnlyTheErrorCallback) {
    UseTracker(tracker.Host());
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::string inMessage;
    };
    // inMessage is the part of the error text that tells the cases apart. For the 422 it is the
    // tracker's own reason, so that must come through and not be lost behind the status.
    const std::vector<Case> cases = {
        {"missing project", 404, "", "HTTP 404"},
        {"refused update", 422, R"({"errors":["Subject cannot be blank"]})", "Subject cannot be blank"},
        {"redirect to a login page", 302, "", "HTTP 302"},
        {"server error", 500, "<html>oops</html>", "HTTP 500"},
        {"not JSON", 200, "<html>maintenance</html>", "cannot be read"},
        {"wrong shape", 200, R"({"issues": "none"})", "issues"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tracker.Answer(c.status, c.body);
        Outcome<TicketList> list;
        Redmine::Instance()->GetTicketList(list.OnSuccess(), list.OnError());
        EXPECT_EQ(list.succeeded, 0);
        ASSERT_EQ(list.errors.size(), 1u);
        EXPECT_NE(list.errors[0].find(c.inMessage), std::string::npos) << list.errors[0];

        // The last two cases have status 200 and fail only because the list cannot be read from
        // the body, so the update is tried just with the statuses that must make it fail.
        if (c.status != 200) {
            int updated = 0, failed = 0;
            Redmine::Instance()->UpdateTicket(Ticket{}, [&] { ++updated; }, [&](const std::string&) { ++failed; });
            EXPECT_EQ(updated, 0);
            EXPECT_EQ(failed, 1);
        }
    }

    // A tracker that is not there.
    std::string host;
    {
        // Lives only for this block: its address is copied out and the tracker is destroyed, so
        // the request below goes to an address where it no longer answers.
        FakeTracker gone;
        host = gone.Host();
    }
    UseTracker(host);
    Outcome<MemberList> members;
    Redmine::Instance()->GetMemberList(members.OnSuccess(), members.OnError());
    EXPECT_EQ(members.succeeded, 0);
    ASSERT_EQ(members.errors.size(), 1u);
    // Without its first letter the word matches both "Connect" and "connect", so the check does
    // not depend on how the transport spells its message.
    EXPECT_NE(members.errors[0].find("onnect"), std::string::npos) << "the transport's message: " << members.errors[0];
}

TEST_F(RedmineTest, AccessKeyComesFromSettingsIsEscapedAndNeverShown) {
    auto config = UseTracker(tracker.Host());
    config->SetAccessKey("from-asset");
    EXPECT_EQ(Redmine::AccessKey(), "from-asset");
    // Holds characters with a meaning in a URL: & and = would add a second project_id, # would
    // start a fragment and % an escape. Pasted into the query as it is, this key would change the
    // request.
    const std::string key = "k3y&project_id=9 #x%";
    setenv(RedmineConfig::AccessKeyEnvironment, key.c_str(), 1);
    EXPECT_EQ(Redmine::AccessKey(), key) << "the environment wins over the asset";

    // The tracker echoes what it was asked, as error pages like to.
    tracker.Answer([](const FakeTracker::Seen& s) {
        // The header is looked up with find because a request may come without it; the echo then
        // ends in an empty string.
        auto key = s.headers.find("X-Redmine-API-Key");
        return FakeTracker::Reply{500, "bad request " + s.target + " " + (key == s.headers.end() ? "" : key->second)};
    });
    Outcome<TicketList> out;
    Redmine::Instance()->GetTicketList(out.OnSuccess(), out.OnError());
    auto seen = tracker.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].headers.find("X-Redmine-API-Key")->second, key) << "the key arrives whole";
    EXPECT_EQ(seen[0].params.find("key")->second, "") << "and never in the URL";
    EXPECT_EQ(seen[0].params.count("project_id"), 1u) << "nor can it add parameters";
    EXPECT_EQ(seen[0].params.find("project_id")->second, "1");
    ASSERT_EQ(out.errors.size(), 1u);
    // The echoed header holds the whole key, so its absence here, together with the asterisks,
    // shows that it was masked before the error callback got the message.
    EXPECT_EQ(out.errors[0].find("k3y"), std::string::npos) << out.errors[0];
    EXPECT_NE(out.errors[0].find("********"), std::string::npos) << out.errors[0];

    tracker.Answer(200, std::string(R"({"issues": [], "total_count": 0, "note": "k3y&project_id=9 #x%"})"));
    Outcome<TicketList> ok;
    Redmine::Instance()->GetTicketList(ok.OnSuccess(), ok.OnError());
    EXPECT_EQ(ok.succeeded, 1);
    // Gives the next check its meaning: the answer, which has the key in its "note", really was
    // logged. That check then covers each line captured since SetUp, the failed request's
    // included.
    EXPECT_TRUE(LoggedAnything("total_count"));
    EXPECT_FALSE(LoggedAnything("k3y")) << "no log line carries the key";

    // A key that would end the header and start another one is refused before anything is sent.
    Redmine::SetAccessKey("k3y\r\nX-Other: 1");
    Outcome<TicketList> split;
    Redmine::Instance()->GetTicketList(split.OnSuccess(), split.OnError());
    // Still the two requests from above, the one answered with 500 and the one answered with 200.
    EXPECT_EQ(tracker.Requests().size(), 2u);
    ASSERT_EQ(split.errors.size(), 1u);
    EXPECT_NE(split.errors[0].find("control character"), std::string::npos) << split.errors[0];

    // A key set at run time wins over the environment, and nullopt clears it so that the
    // environment's key applies again. This also replaces the refused key before the next request.
    Redmine::SetAccessKey("typed-in");
    EXPECT_EQ(Redmine::AccessKey(), "typed-in");
    Redmine::SetAccessKey(std::nullopt);
    EXPECT_EQ(Redmine::AccessKey(), key);

    // A key never travels in the clear to another machine; without one plain HTTP is allowed.
    config->SetHostName("tracker.example.invalid");
    Outcome<TicketList> refused;
    Redmine::Instance()->GetTicketList(refused.OnSuccess(), refused.OnError());
    ASSERT_EQ(refused.errors.size(), 1u);
    // Asking for "https" tells this refusal from a failed connection, which would also end in the
    // error callback.
    EXPECT_NE(refused.errors[0].find("https"), std::string::npos) << refused.errors[0];
    EXPECT_EQ(refused.succeeded, 0);
}
