/*
 * Checks how error numbers and client error types turn into levels, and how
 * NetworkErrorHandler::Analyze uses a level to choose a handler. An exception takes its level from
 * a server number or from a client type. Analyze then passes it to the handlers of that level
 * together with two continuations, one to go on and one to interrupt, or goes straight on if there
 * is no handler. The handler lists are reached through static functions, so each test that adds to
 * them holds a Runtime whose end clears them.
 */
#include <gtest/gtest.h>

#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/network/NetworkErrorHandler.h"
#include "tarn/framework/network/NetworkException.h"

using namespace QV::Network;

namespace {

// The level is the number divided by 10000, cut towards zero: 123456 gives 12 and -20001 gives -2.
// Numbers between -9999 and 9999 would give 0; they become level 2 with type Unknown instead, as
// 500 does.
TEST(NetworkErrors, ServerNumbersMapToLevelsByTheirTenThousands) {
    struct Case {
        int number;
        int level;
        ClientErrorType type;
    };
    for (const Case& c : std::vector<Case>{
             {10001, 1, ClientErrorType::None},     {19999, 1, ClientErrorType::None},
             {20000, 2, ClientErrorType::None},     {35000, 3, ClientErrorType::None},
             {40000, 4, ClientErrorType::None},     {50001, 5, ClientErrorType::None},
             {60000, 6, ClientErrorType::None},     {79999, 7, ClientErrorType::None},
             {80001, 8, ClientErrorType::None},     {90000, 9, ClientErrorType::None},
             {123456, 12, ClientErrorType::None},   {-20001, -2, ClientErrorType::None},
             {-10000, -1, ClientErrorType::None},   {500, 2, ClientErrorType::Unknown},
             {9999, 2, ClientErrorType::Unknown},   {-9999, 2, ClientErrorType::Unknown},
             {1, 2, ClientErrorType::Unknown},
         }) {
        NetworkException e(c.number);
        // Levels such as 12 or -2 have no named value, so the comparison is made on plain
        // integers.
        EXPECT_EQ(static_cast<int>(e.ErrorLevel()), c.level) << c.number;
        EXPECT_EQ(e.ClientErrorType(), c.type) << c.number;
        EXPECT_EQ(e.ErrorId(), c.number);
        EXPECT_EQ(e.Message(), "");
    }
}

TEST(NetworkErrors, ClientTypesAreWarningsOnlyForTimeoutAndTransport) {
    // For a client error the id is simply the number of its type.
    for (int t = 0; t <= 13; ++t) {
        NetworkException e(static_cast<ClientErrorType>(t));
        bool warning = t == static_cast<int>(ClientErrorType::Timeout) || t == static_cast<int>(ClientErrorType::WWW);
        EXPECT_EQ(e.ErrorLevel(), warning ? ErrorLevel::Warning : ErrorLevel::Critical) << t;
        EXPECT_EQ(e.ErrorId(), t);
    }
    // Without a number or type the exception has id -1 and level None, which differs from a given
    // type Unknown: that one is Critical.
    NetworkException plain;
    EXPECT_EQ(plain.ClientErrorType(), ClientErrorType::Unknown);
    EXPECT_EQ(plain.ErrorId(), -1);
    EXPECT_EQ(plain.ErrorLevel(), ErrorLevel::None);

    NetworkException later(ClientErrorType::Timeout);
    // Initialize replaces what the constructor set: the Timeout warning becomes server error
    // 30001, and 30001 / 10000 = 3 is the level Others.
    later.Initialize(30001);
    later.SetMessage("busy");
    EXPECT_EQ(later.ErrorLevel(), ErrorLevel::Others);
    EXPECT_EQ(later.ErrorId(), 30001);
    EXPECT_EQ(later.Message(), "busy");
    EXPECT_NE(std::string(later.what()).find("busy"), std::string::npos);
}

TEST(NetworkErrors, AnalyzeRoutesByLevelAndFallsBackToTheNextStep) {
    Engine::Runtime rt;  // handlers are dropped when it ends
    std::vector<std::string> calls;
    auto next = [&] { calls.push_back("next"); };
    auto interrupt = [&] { calls.push_back("interrupt"); };

    // With no handler added, only the next step runs and the interrupt is not called.
    NetworkErrorHandler::Analyze(nullptr, NetworkException(50001), next, interrupt);
    EXPECT_EQ(calls, (std::vector<std::string>{"next"}));

    calls.clear();
    // The handler itself decides how things go on by calling one of the two continuations. The
    // returned handle is kept for the removal below.
    auto h = NetworkErrorHandler::MaintenanceHandler().Add(
        [&](const auto&, const NetworkException& e, const auto&, const auto& interrupted) {
            calls.push_back("maintenance " + std::to_string(e.ErrorId()));
            interrupted();
        });
    NetworkErrorHandler::WarningHandler().Add([&](const auto&, const NetworkException& e, const auto& nextStep, const auto&) {
        calls.push_back("warning " + std::to_string(static_cast<int>(e.ErrorLevel())));
        nextStep();
    });
    // 50001 is level 5 and reaches the maintenance handler. 12, -2 and 1 all reach the warning
    // handler, so levels outside the named ones are treated as warnings. 500 finds no handler and
    // goes directly to the next step, hence the last lone "next".
    NetworkErrorHandler::Analyze(nullptr, NetworkException(50001), next, interrupt);
    NetworkErrorHandler::Analyze(nullptr, NetworkException(123456), next, interrupt);  // level 12
    NetworkErrorHandler::Analyze(nullptr, NetworkException(-20001), next, interrupt);  // level -2
    NetworkErrorHandler::Analyze(nullptr, NetworkException(10001), next, interrupt);
    NetworkErrorHandler::Analyze(nullptr, NetworkException(500), next, interrupt);     // Critical: no handler
    EXPECT_EQ(calls, (std::vector<std::string>{"maintenance 50001", "interrupt", "warning 12", "next", "warning -2", "next",
                                               "warning 1", "next", "next"}));
    EXPECT_TRUE(NetworkErrorHandler::MaintenanceHandler().Remove(h));
    EXPECT_TRUE(NetworkErrorHandler::MaintenanceHandler().Empty());

    // A handler's exception reaches the caller.
    NetworkErrorHandler::BanHandler().Add([](const auto&, const auto&, const auto&, const auto&) { throw std::runtime_error("ban"); });
    EXPECT_THROW(NetworkErrorHandler::Analyze(nullptr, NetworkException(60000), next, interrupt), std::runtime_error);
}

#ifndef __EMSCRIPTEN__  // the browser build has no threads
TEST(NetworkErrors, HandlersCanBeAddedFromOtherThreads) {
    Engine::Runtime rt;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own slots and the vector never
    // moves: thread 3 with i = 7 writes slot 307. No lock is needed for the handles, which leaves
    // the handler list as the only thing contended.
    std::vector<NetworkErrorHandler::HandlerEvent::Handle> handles(800);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &handles] {
            for (int i = 0; i < 100; ++i)
                handles[static_cast<std::size_t>(t * 100 + i)] =
                    NetworkErrorHandler::OthersHandler().Add([](const auto&, const auto&, const auto&, const auto&) {});
        });
    }
    // Joining first makes all 8 * 100 additions complete and their handles visible before the
    // count is read.
    for (auto& th : threads) th.join();
    EXPECT_EQ(NetworkErrorHandler::OthersHandler().Count(), 800u);
    threads.clear();
    // Each thread removes the handles of its own block, so removals overlap in time but no handle
    // is removed twice.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &handles] {
            for (int i = 0; i < 100; ++i) NetworkErrorHandler::OthersHandler().Remove(handles[static_cast<std::size_t>(t * 100 + i)]);
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_TRUE(NetworkErrorHandler::OthersHandler().Empty());
}
#endif

}  // namespace
