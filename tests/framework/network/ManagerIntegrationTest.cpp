#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "tarn/framework/core/QVDebug.h"
#include "tarn/framework/network/GateOpen.h"
#include "tarn/framework/network/NetworkErrorHandler.h"
#include "tarn/framework/network/NetworkLog.h"
#include "tarn/framework/network/NetworkSaveData.h"
#include "tarn/framework/network/ResponseDecorder.h"
#include "tarn/framework/network/UserEntry.h"
#include "tarn/framework/network/UserLogin.h"
#include "tarn/tests/framework/network/DevServerFixture.h"

using namespace QV::Network;
using namespace NetTest;
using Tarn::DevServer::Misbehaviour;
using Tarn::DevServer::ReceivedRequest;

namespace {

// ordered_json keeps the order in which keys stood in the parsed text, so the result can be
// compared with an exact field order. The plain json type sorts its keys and would hide a changed
// order. A body {"user":..,"api":..} gives user, api here and so fails against api, user.
std::vector<std::string> Keys(const nlohmann::ordered_json& j) {
    std::vector<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
}

// Adds a signed-in starting point to the server fixture. Tests about a running session call SignUp
// as their first step.
class ManagerTest : public DevServerTest {
protected:
    // gate/open, user/entry, user/login played in one frame, as a fresh install does.
    void SignUp() {
        // The three are played before a frame is stepped. The queue runs them in the order of
        // playing, so waiting for the login below also covers the two before it.
        auto gate = Play(std::make_shared<GateOpen>());
        auto entry = Play(std::make_shared<UserEntry>());
        auto login = Play(std::make_shared<UserLogin>());
        // ASSERT macros return from the enclosing function, so a failure here ends SignUp and not
        // the test that called it.
        ASSERT_TRUE(Finish(login));
        // The counters add up to 3 when each command reports one success; a repeated or lost
        // callback changes the sum.
        ASSERT_EQ(gate->succeeded + entry->succeeded + login->succeeded, 3)
            << (login->error ? login->error->what() : "");
    }
};

// Follows a first start from no identity to a running session, then sends one more request to see
// that the session is in use. It also fixes the layout of the request bodies and what the logs may
// show.
TEST_F(ManagerTest, FreshClientOpensTheGateSignsUpAndLogsIn) {
    auto gateCommand = std::make_shared<GateOpen>();
    auto gate = Play(gateCommand);
    auto entry = Play(std::make_shared<UserEntry>());
    auto loginCommand = std::make_shared<UserLogin>();
    auto login = Play(loginCommand);
    // The command object exists before its answer does, so its response data is null here and is
    // checked again as non-null after the frames have run.
    EXPECT_EQ(gateCommand->ResponseData(), nullptr);
    ASSERT_TRUE(Finish(login));
    ASSERT_EQ(gate->succeeded + entry->succeeded + login->succeeded, 3);

    const NetworkSaveData& saved = manager()->SaveData();
    // regex_match must cover the whole string, so extra characters or upper-case digits around the
    // 8-4-4-4-12 groups fail as well.
    EXPECT_TRUE(std::regex_match(saved.UUID(), std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    EXPECT_TRUE(manager()->IsEntry());
    EXPECT_EQ(NetworkSaveData::Load().UserId(), saved.UserId());  // kept in the save store
    EXPECT_EQ(NetworkSaveData::Load().Password(), saved.Password());
    auto activity = manager()->Activity();
    EXPECT_NE(activity->SessionId(), "");
    // The key has changed from the initial one, so a later request has to be signed with the new
    // key to pass the server's check.
    EXPECT_NE(activity->SharedKey(), kInitialKey);
    EXPECT_GT(activity->TimeStamp(), 0);
    ASSERT_NE(gateCommand->ResponseData(), nullptr);
    EXPECT_EQ(gateCommand->ResponseData()->EpApi(), server().BaseUrl());

    std::vector<ReceivedRequest> seen = server().Requests();
    ASSERT_EQ(seen.size(), 3u);
    std::vector<nlohmann::ordered_json> bodies;
    // The login request itself must still lack "sid". The session id held by the client afterwards
    // therefore arrived with the login answer, the last of the three.
    for (const auto& r : seen) {
        EXPECT_TRUE(r.verified) << r.api;
        EXPECT_FALSE(r.HasHeader("sid")) << r.api;
        bodies.push_back(nlohmann::ordered_json::parse(r.json));
    }
    EXPECT_EQ(seen[0].api, "gate/open");
    // Compares order as well as presence. A field added to or moved within the request header has
    // to be changed here too.
    EXPECT_EQ(Keys(bodies[0]), (std::vector<std::string>{"api", "user"}));
    EXPECT_EQ(Keys(bodies[0]["api"]), (std::vector<std::string>{"atime", "platform", "cver", "uuid"}));
    EXPECT_EQ(bodies[0]["api"]["uuid"], saved.UUID());
    EXPECT_EQ(bodies[0]["user"], nlohmann::ordered_json::object());
    EXPECT_EQ(bodies[1]["api"]["uuid"], saved.UUID());
    // Login was prepared when it was sent, after user/entry had saved the credentials.
    EXPECT_EQ(Keys(bodies[2]["api"]), (std::vector<std::string>{"atime", "platform", "cver"}));
    // These values did not exist when the login command was played. A body built at Play time
    // would hold no credentials and fail here.
    EXPECT_EQ(bodies[2]["user"]["uid"], saved.UserId());
    EXPECT_EQ(bodies[2]["user"]["pwd"], saved.Password());

    // The next request is in the session: "sid" and the new key.
    server().ClearRequests();
    auto again = Play(std::make_shared<GateOpen>());
    ASSERT_TRUE(Finish(again));
    EXPECT_EQ(again->succeeded, 1);
    // The list was cleared after the sign-up, so index 0 is the request that was just sent.
    ASSERT_EQ(server().Requests().size(), 1u);
    EXPECT_EQ(server().Requests()[0].Header("sid"), activity->SessionId());
    EXPECT_TRUE(server().Requests()[0].verified);

    // Credentials are masked wherever the network log shows them, and no secret is logged at all.
    std::string loginLog = NetworkLog::GetLog("user/login");
    EXPECT_NE(loginLog.find(R"("pwd":"********")"), std::string::npos) << loginLog;
    EXPECT_NE(loginLog.find("Finished: QV.Network.NetworkRequest"), std::string::npos) << loginLog;
    // Joins the network log, the basic debug log and the engine log into one text, so a single
    // search finds a secret in whichever of them it was written to.
    std::string all = NetworkLog::Output() + QV::QVDebug::BasicLogObject().LogString();
    for (const auto& line : fx().EngineLog()) all += line + "\n";
    // The masked header must be present. Otherwise the search for secrets below could pass simply
    // because headers were not logged.
    EXPECT_NE(all.find("sid: ********"), std::string::npos);
    for (const std::string& secret : {saved.Password(), kInitialKey, activity->SharedKey(), activity->SessionId()})
        EXPECT_EQ(all.find(secret), std::string::npos) << "a secret reached a log";
}

TEST_F(ManagerTest, NotConnectingSucceedsOnTheNextFrameWithoutARequest) {
    // The arguments are the timeout in seconds, the retry count and whether to connect at all;
    // false makes the command succeed without the server.
    Configure(5.f, 0, false);
    std::vector<std::int64_t> times;
    NetworkManager::TimeEvent().Add([&](std::int64_t t) { times.push_back(t); });
    auto o = Play(std::make_shared<GateOpen>());
    // Play must not complete the command on the spot. Callers can rely on callbacks coming from a
    // later frame, even when nothing is sent.
    EXPECT_FALSE(o->Done());
    Step();
    EXPECT_EQ(o->succeeded, 1);
    // The time event is still raised once, with 0, as there is no server answer to take a
    // timestamp from.
    EXPECT_EQ(times, (std::vector<std::int64_t>{0}));
    EXPECT_EQ(NetworkManager::QueueCount(), 0u);
    // Further frames give a late request the chance to appear before the count is read.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(server().Requests().size(), 0u);
}

TEST_F(ManagerTest, CommandsPlayedInOneFrameAreSentOneAfterTheOtherInOrder) {
    std::vector<std::string> order;
    // -1 means that the callback did not run, which keeps that case apart from the expected count
    // of 0.
    int gateSentBeforeEntryEnded = -1;
    auto entry = std::make_shared<UserEntry>();
    auto gate = std::make_shared<GateOpen>();
    entry->Play([&] {
        order.push_back("user/entry");
        // Sampled inside the first command's success callback, the moment at which an overlapping
        // second request would already show on the server. Checking the final order alone would
        // not reveal an overlap.
        gateSentBeforeEntryEnded = server().CountOf("gate/open");
    }, {});
    gate->Play([&] { order.push_back("gate/open"); }, {});
    Step();
    EXPECT_EQ(NetworkManager::QueueCount(), 2u);  // queued on the next frame, not sent yet
    EXPECT_EQ(server().Requests().size(), 0u);
    ASSERT_TRUE(StepUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"user/entry", "gate/open"}));
    EXPECT_EQ(gateSentBeforeEntryEnded, 0);
    auto seen = server().Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].api, "user/entry");
    EXPECT_EQ(seen[1].api, "gate/open");
    // Both flags must drop once the queue is empty, not just after the first command.
    EXPECT_FALSE(NetworkManager::IsLoading());
    EXPECT_FALSE(NetworkManager::IsConnection());
}

TEST_F(ManagerTest, ServerThatNeverAnswersIsTriedRetryCountPlusOneTimesThenTimesOut) {
    // A short timeout keeps the test quick: four attempts of 0.25 s take about one second of
    // waiting.
    Configure(0.25f, 3);
    Misbehaviour m;
    // 60 s is far beyond the client's 0.25 s, so an attempt ends by the client's timer and not by
    // an answer.
    m.delaySeconds = 60;
    server().SetMisbehaviour(m);
    auto o = Play(std::make_shared<GateOpen>());
    ASSERT_TRUE(Finish(o));
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->ClientErrorType(), ClientErrorType::Timeout);
    EXPECT_EQ(o->error->ErrorLevel(), ErrorLevel::Warning);
    // The retry count excludes the first attempt: 1 + 3 = 4 requests.
    EXPECT_EQ(server().CountOf("gate/open"), 4);
    EXPECT_EQ(NetworkManager::QueueCount(), 0u);
    EXPECT_FALSE(NetworkManager::IsLoading());
    // Every attempt re-sent the very same bytes.
    auto seen = server().Requests();
    for (const auto& r : seen) EXPECT_EQ(r.Header("hash"), seen[0].Header("hash"));
}

// The error level decides about a retry. With a retry count of 2, the Warning error 10001 is sent
// 1 + 2 = 3 times, while the Critical error 500 is sent once and ends the command.
TEST_F(ManagerTest, WarningServerErrorsAreRetriedAndOthersAreNot) {
    Configure(5.f, 2);
    Misbehaviour m;
    m.serverError = 10001;
    server().SetMisbehaviour(m);
    auto warning = Play(std::make_shared<GateOpen>());
    ASSERT_TRUE(Finish(warning));
    ASSERT_TRUE(warning->error);
    EXPECT_EQ(warning->error->ErrorLevel(), ErrorLevel::Warning);
    EXPECT_EQ(warning->error->ErrorId(), 10001);
    // An error with a server id of its own level has no client error type, whereas 500 below is
    // reported as Unknown. The id is kept in both cases.
    EXPECT_EQ(warning->error->ClientErrorType(), ClientErrorType::None);
    EXPECT_EQ(warning->error->Message(), "server error 10001");
    EXPECT_EQ(server().CountOf("gate/open"), 3);

    // Without clearing, the three earlier requests would be counted with the next one and give 4
    // instead of 1.
    server().ClearRequests();
    m.serverError = 500;
    server().SetMisbehaviour(m);
    auto critical = Play(std::make_shared<GateOpen>());
    ASSERT_TRUE(Finish(critical));
    ASSERT_TRUE(critical->error);
    EXPECT_EQ(critical->error->ErrorLevel(), ErrorLevel::Critical);
    EXPECT_EQ(critical->error->ClientErrorType(), ClientErrorType::Unknown);
    EXPECT_EQ(critical->error->ErrorId(), 500);
    EXPECT_EQ(server().CountOf("gate/open"), 1);
}

TEST_F(ManagerTest, BrokenSharedKeyReturnsToTheInitialKeyBeforeDecoding) {
    SignUp();
    // Makes sure that a session is present; without one, the return to the initial key would have
    // nothing to undo.
    ASSERT_NE(manager()->Activity()->SessionId(), "");
    Misbehaviour m;
    m.breakSharedKey = true;
    server().SetMisbehaviour(m);
    auto broken = Play(std::make_shared<GateOpen>());
    ASSERT_TRUE(Finish(broken));
    ASSERT_TRUE(broken->error);
    // The answer was signed with the initial key; had the client decoded with the session key,
    // the failure would be InvalidResponseHash instead.
    EXPECT_EQ(broken->error->ErrorLevel(), ErrorLevel::BreakSharedKey);
    EXPECT_EQ(broken->error->ErrorId(), 80001);
    // Key and session id go back together. A leftover "sid" sent with the initial key would name a
    // session that was signed differently.
    EXPECT_EQ(manager()->Activity()->SharedKey(), kInitialKey);
    EXPECT_EQ(manager()->Activity()->SessionId(), "");

    // The server answers normally again, so the next request shows whether the client recovered by
    // itself. It is expected to pass without a new login, signed with the initial key.
    server().SetMisbehaviour({});
    server().ClearRequests();
    auto next = Play(std::make_shared<GateOpen>());
    ASSERT_TRUE(Finish(next));
    EXPECT_EQ(next->succeeded, 1);
    ASSERT_EQ(server().Requests().size(), 1u);
    EXPECT_FALSE(server().Requests()[0].HasHeader("sid"));
    EXPECT_TRUE(server().Requests()[0].verified);
}

TEST_F(ManagerTest, EveryMalformedResponseEndsTheCommandWithItsTypeAndTheQueueGoesOn) {
    Configure(5.f, 2);
    // One row of the table: bend sets a single switch on a fresh Misbehaviour, and sends is the
    // number of requests expected with a retry count of 2.
    struct Case {
        const char* what;
        std::function<void(Misbehaviour&)> bend;
        ClientErrorType expected;
        int sends;
    };
    // Answers that arrive but cannot be used are not retried, so they count 1 send. An HTTP error
    // status is treated as a transport error and counts 1 + 2 = 3, even with result 0. The
    // out-of-range result 4294967296 is one more than 32 unsigned bits can hold.
    std::vector<Case> cases = {
        {"no hash header with result 0", [](Misbehaviour& m) { m.dropHash = true; }, ClientErrorType::InvalidResponseHash, 1},
        {"wrong hash", [](Misbehaviour& m) { m.wrongHash = true; }, ClientErrorType::InvalidResponseHash, 1},
        {"upper-case hash", [](Misbehaviour& m) { m.upperCaseHash = true; }, ClientErrorType::InvalidResponseHash, 1},
        {"not gzip", [](Misbehaviour& m) { m.nonGzipBody = true; }, ClientErrorType::FailedDecompress, 1},
        {"not Base64", [](Misbehaviour& m) { m.nonBase64Body = true; }, ClientErrorType::FailedDecrypt, 1},
        {"other cipher key", [](Misbehaviour& m) { m.wrongCipherKey = true; }, ClientErrorType::FailedDecrypt, 1},
        {"not JSON", [](Misbehaviour& m) { m.notJsonBody = true; }, ClientErrorType::FailedParse, 1},
        {"no result header", [](Misbehaviour& m) { m.dropResult = true; }, ClientErrorType::InvalidResponseHeader, 1},
        {"result not a number", [](Misbehaviour& m) { m.resultText = "zero"; }, ClientErrorType::InvalidResponseHeader, 1},
        {"result out of range", [](Misbehaviour& m) { m.resultText = "4294967296"; }, ClientErrorType::InvalidResponseHeader, 1},
        {"HTTP error with result 0", [](Misbehaviour& m) { m.httpStatus = 500; }, ClientErrorType::WWW, 3},
    };
    for (const auto& c : cases) {
        // A new object for each round, so that the switch of one case does not carry into the
        // next.
        Misbehaviour m;
        c.bend(m);
        server().SetMisbehaviour(m);
        // Restarts the count that is compared with c.sends; the good request of the previous round
        // would otherwise be included.
        server().ClearRequests();
        auto bad = Play(std::make_shared<GateOpen>());
        ASSERT_TRUE(Finish(bad)) << c.what;
        ASSERT_TRUE(bad->error) << c.what;
        EXPECT_EQ(bad->error->ClientErrorType(), c.expected) << c.what;
        EXPECT_EQ(server().CountOf("gate/open"), c.sends) << c.what;

        // A normal command after the bad one proves that the failed entry has left the queue and
        // does not block those behind it.
        server().SetMisbehaviour({});
        auto good = Play(std::make_shared<GateOpen>());
        ASSERT_TRUE(Finish(good)) << c.what;
        EXPECT_EQ(good->succeeded, 1) << c.what;
    }
}

TEST_F(ManagerTest, UnreachableServerIsATransportErrorThatIsRetried) {
    auto config = Configure(5.f, 1);
    // Port 1 on the loopback address is normally without a listener, so the connection is refused
    // quickly instead of running into the timeout.
    config->settingList[0].hostName = "127.0.0.1:1";
    // The current settings are cached, so the changed host takes effect after Initialize. The
    // manager holds its base URL separately and needs to be given the new one as well.
    config->Initialize();
    NetworkManager::SetBaseApiUrl(config->InitialApiUrl());
    auto o = Play(std::make_shared<GateOpen>());
    ASSERT_TRUE(Finish(o));
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->ClientErrorType(), ClientErrorType::WWW);
    EXPECT_NE(NetworkLog::GetLog("gate/open").find("<color=red>WWW</color>"), std::string::npos);
}

TEST_F(ManagerTest, InterruptingHandlerCallsEveryQueuedCommandsCriticalCallbackOnce) {
    Misbehaviour m;
    // This id is reported at Maintenance level, which brings the handler below into play instead
    // of the command's ordinary error callback.
    m.serverError = 50001;
    server().SetMisbehaviour(m);
    int handled = 0;
    NetworkErrorHandler::MaintenanceHandler().Add([&](const auto&, const NetworkException& e, const auto&, const auto& interrupt) {
        ++handled;
        EXPECT_EQ(e.ErrorLevel(), ErrorLevel::Maintenance);
        interrupt();
        interrupt();  // a second call changes nothing
    });
    std::vector<std::shared_ptr<Outcome>> outcomes;
    // Three commands wait in the queue when the first one fails, so the interruption has to reach
    // two that were not sent.
    for (int i = 0; i < 3; ++i) outcomes.push_back(Play(std::make_shared<GateOpen>()));
    ASSERT_TRUE(StepUntil([&] { return outcomes[2]->Done(); }));
    // Extra frames let a second handler call or a repeated callback show up before the counters
    // are read.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(handled, 1);
    for (const auto& o : outcomes) {
        // The critical callback replaces the error callback; a command must not report through
        // both.
        EXPECT_EQ(o->critical, 1);
        EXPECT_EQ(o->errors + o->succeeded, 0);
    }
    EXPECT_EQ(NetworkManager::QueueCount(), 0u);
    EXPECT_FALSE(NetworkManager::IsConnection());
    // One request for three commands: the other two ended without reaching the server.
    EXPECT_EQ(server().CountOf("gate/open"), 1);
}

TEST_F(ManagerTest, ObservableCommandEmitsItselfOrFails) {
    auto gate = std::make_shared<GateOpen>();
    std::shared_ptr<GateOpen> emitted;
    bool completed = false;
    OnRequestAsObservable(gate).Subscribe([&](const std::shared_ptr<GateOpen>& g) { emitted = g; }, {},
                                          [&] { completed = true; });
    ASSERT_TRUE(StepUntil([&] { return completed; }));
    // The subscriber receives the very object it passed in, so it can read the response from it.
    EXPECT_EQ(emitted, gate);

    Misbehaviour m;
    m.serverError = 20001;
    server().SetMisbehaviour(m);
    // Stays empty until the error callback has run, so the wait below does not depend on a
    // reserved id.
    std::optional<int> failedWith;
    // The error arrives as a captured exception, and rethrowing it is the way to get at its type
    // and id.
    OnRequestAsObservable(std::make_shared<GateOpen>()).Subscribe({}, [&](Engine::Error e) {
        try {
            std::rethrow_exception(e);
        } catch (const NetworkException& ne) {
            failedWith = ne.ErrorId();
        }
    });
    ASSERT_TRUE(StepUntil([&] { return failedWith.has_value(); }));
    EXPECT_EQ(*failedWith, 20001);
}

TEST_F(ManagerTest, ReplacedDecoderDecidesWhatIsSavedAndHalfCredentialsAreNotSaved) {
    SignUp();
    std::string uid = manager()->SaveData().UserId();
    std::string pwd = manager()->SaveData().Password();
    // A decoder of our own that ignores the body: "uid" without "pwd".
    manager()->SetNetworkResponseDecoder(ResponseDecorder::Create([](const HttpDataPtr&, const DecodeType& type) {
        // The body type has to match the command played below, since the decoder passes back just
        // the type tag it was given along with the object.
        auto body = std::make_shared<UserEntry::ResponseBody>();
        body->timestamp = 77;
        body->data.uid = "someone-else";
        return DecodedObject{type.type, body};
    }));
    auto o = Play(std::make_shared<UserEntry>());
    ASSERT_TRUE(Finish(o));
    // Half credentials are skipped without failing the command.
    EXPECT_EQ(o->succeeded, 1);
    EXPECT_EQ(manager()->SaveData().UserId(), uid);
    EXPECT_EQ(manager()->SaveData().Password(), pwd);
    // The timestamp of the same answer is taken over, which shows that the body was processed and
    // the credentials alone were left out.
    EXPECT_EQ(manager()->Activity()->TimeStamp(), 77);
}

TEST_F(ManagerTest, UnusableSessionValuesFromTheServerAreNotInstalled) {
    SignUp();
    auto activity = manager()->Activity();
    // Copies, not references, so they keep the values from before the bad answers.
    const std::string key = activity->SharedKey();
    const std::string sid = activity->SessionId();
    // A correctly signed answer whose session values could not key the cipher or travel in a
    // header; before, every later command failed to encrypt, or failed and retried, until restart.
    struct Case {
        // A case bends one of the two values and leaves the other blank. The key beyond ASCII is
        // 31 + 2 + 8 = 41 bytes long, so it is not refused for being short.
        const char* what;
        std::string sharedKey, sessionId;
    } cases[] = {
        {"one-character key", "x", ""},
        {"key with a space", "0123456789 0123456789 0123456789 0123", ""},
        {"key beyond ASCII", std::string(31, 'k') + "\xc3\xa9" + std::string(8, 'k'), ""},
        {"session id with CR LF", "", "abc\r\nX-Injected: 1"},
        {"session id with a space", "", "abc def"},
        {"overlong session id", "", std::string(5000, 's')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // c refers to an element of the array, which outlives the round, and the decoder holding
        // the reference is replaced further down before the next round starts.
        manager()->SetNetworkResponseDecoder(ResponseDecorder::Create([&c](const HttpDataPtr&, const DecodeType& type) {
            auto body = std::make_shared<GateOpen::ResponseBody>();
            body->timestamp = 99;
            body->data.shared_key = c.sharedKey;
            body->data.sessionid = c.sessionId;
            return DecodedObject{type.type, body};
        }));
        auto hostile = Play(std::make_shared<GateOpen>());
        ASSERT_TRUE(Finish(hostile));
        EXPECT_EQ(activity->SharedKey(), key);
        EXPECT_EQ(activity->SessionId(), sid);
        // 99 comes from the same answer, so the answer was accepted and its session values were
        // refused separately.
        EXPECT_EQ(activity->TimeStamp(), 99);

        // The replacement decoder ignores the body and would go on returning bad values; the
        // standard one is needed to read the server's real answer to the next request.
        manager()->SetNetworkResponseDecoder(ResponseDecorder::Standard(activity));
        server().ClearRequests();
        auto next = Play(std::make_shared<GateOpen>());
        ASSERT_TRUE(Finish(next));
        EXPECT_EQ(next->succeeded, 1) << (next->error ? next->error->what() : "");
        ASSERT_EQ(server().Requests().size(), 1u);
        // The old session id together with a verified signature shows that the client still works
        // in the session from SignUp.
        EXPECT_EQ(server().Requests()[0].Header("sid"), sid);
        EXPECT_TRUE(server().Requests()[0].verified);
    }
}

TEST_F(ManagerTest, ASessionKeyThatCannotEncryptStartsANewSession) {
    SignUp();
    // Puts an unusable key straight into the activity, past the check that is applied to server
    // answers in the previous test.
    manager()->Activity()->Initialize("too short to key the cipher");
    server().ClearRequests();
    auto next = Play(std::make_shared<GateOpen>());
    ASSERT_TRUE(Finish(next));
    EXPECT_EQ(next->succeeded, 1) << (next->error ? next->error->what() : "");
    // One verified request without "sid" means that the client went back to a usable key before
    // sending, not after a failed attempt at the server.
    EXPECT_EQ(server().CountOf("gate/open"), 1);
    EXPECT_TRUE(server().Requests()[0].verified);
    EXPECT_FALSE(server().Requests()[0].HasHeader("sid"));
}

TEST_F(ManagerTest, ResetMakesANewIdentityAndLogOutKeepsIt) {
    SignUp();
    std::string uuid = manager()->SaveData().UUID();
    // Logging out ends the session but keeps the saved identity, so the same user can log in
    // again.
    NetworkManager::LogOut();
    EXPECT_EQ(manager()->SaveData().UUID(), uuid);
    EXPECT_TRUE(manager()->IsEntry());
    EXPECT_EQ(manager()->Activity()->SharedKey(), kInitialKey);
    EXPECT_EQ(manager()->Activity()->SessionId(), "");
    // The address keeps the configured spelling "Http"; URL schemes are not case-sensitive.
    EXPECT_EQ(NetworkManager::BaseApiUrl(), "Http://127.0.0.1:" + std::to_string(server().Port()) + "/");

    NetworkManager::Reset();
    EXPECT_NE(manager()->SaveData().UUID(), uuid);
    // Loading from the store gives the new UUID too, so Reset has saved it and a restart would not
    // bring back the old identity.
    EXPECT_EQ(NetworkSaveData::Load().UUID(), manager()->SaveData().UUID());
    EXPECT_FALSE(manager()->IsEntry());
}

}  // namespace
