/*
 * Runs the polled HttpClient and the HttpBlockingClient against a real HTTP server on the loopback
 * address. The fixture's routes echo, fail, stream without end or hold their answer, and record
 * what arrived in `seen`. With the polled client a request is sent first and its callback runs
 * later, from Poll or from the Runtime's Step on the test's thread. Server handlers run on other
 * threads, so what they share with a test is guarded by a mutex.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/net/HttpBlockingClient.h"
#include "tarn/engine/net/HttpClient.h"
#include "tarn/tests/framework/network/LoopbackServer.h"

using namespace Engine;

namespace {

// Handlers that hold their answer until the test lets them go (or ends).
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void Wait() {
        std::unique_lock lock(m);
        // The flag is tested as well as the signal, so a handler arriving after Open passes at
        // once. The 30 second bound frees the handler even if nobody opens the gate.
        cv.wait_for(lock, std::chrono::seconds(30), [this] { return open; });
    }
    void Open() {
        { std::lock_guard lock(m); open = true; }
        cv.notify_all();
    }
};

// Written by the server's handlers and read by the test, so `m` must be held for both.
struct Seen {
    std::mutex m;
    std::string body, contentType, custom, expect;
    int requests = 0;
};

class HttpClientTest : public ::testing::Test {
protected:
    // `gate` and `seen` must be declared before `server`: its handlers use them, and the server,
    // destroyed first, joins its thread while they still exist.
    Gate gate;
    Seen seen;
    // The explicit length keeps the zero bytes inside the string; a plain literal would end at the
    // first one. The 13 covers the 12 written bytes and the closing zero.
    const std::string binary = std::string("\x1f\x8b\x08\0binary\0\xff", 13);
    LoopbackServer server{[this](httplib::Server& s) {
        s.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(seen.m);
                seen.body = req.body;
                seen.contentType = req.get_header_value("Content-Type");
                seen.custom = req.get_header_value("X-Custom");
                seen.expect = req.get_header_value("Expect");
                ++seen.requests;
            }
            res.set_header("QVF_RESULT", "0");
            // The client must hand this over as it came, not undo it.
            res.set_header("Content-Encoding", "gzip");
            res.set_content(binary, "application/octet-stream");
        });
        s.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        s.Post("/endless", [](const httplib::Request&, httplib::Response& res) {
            // The provider never reports an end, so the stream stops only when the client goes
            // away and the sink is no longer writable or a write fails.
            res.set_chunked_content_provider("application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, '\0');
                return sink.is_writable() && sink.write(chunk.data(), chunk.size());
            });
        });
        s.Post("/hold", [this](const httplib::Request&, httplib::Response& res) {
            { std::lock_guard lock(seen.m); ++seen.requests; }
            gate.Wait();
            res.set_content("late", "text/plain");
        });
    }};

    // Runs before the members are destroyed. A handler still held would otherwise keep the
    // server's destructor waiting for the gate's time limit.
    void TearDown() override { gate.Open(); }

    HttpRequest Post(const std::string& path, Bytes body = {}) {
        HttpRequest r;
        r.url = server.Url(path);
        r.body = std::move(body);
        return r;
    }
    // Sends and then polls until the callback has filled `got`. If no answer comes, the test is
    // marked failed and gets an empty response instead of reading an empty optional.
    HttpResponse Run(HttpClient& client, HttpRequest request) {
        std::optional<HttpResponse> got;
        client.Send(std::move(request), [&](const HttpResponse& r) { got = r; });
        EXPECT_TRUE(Until([&] { return got.has_value(); }, [&] { client.Poll(); })) << "no answer";
        return got.value_or(HttpResponse{});
    }
};

TEST_F(HttpClientTest, PostsBytesAndHeadersAndReturnsTheExactBodyWithCaseInsensitiveHeaders) {
    HttpClient client;
    Bytes body(3000, 0);  // large enough that a client would normally ask "Expect: 100-continue"
    // The cast keeps the low eight bits: i = 37 gives 259, stored as 3. As 7 is odd, all 256 byte
    // values occur, zero and line breaks included.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 7);
    auto req = Post("/echo", body);
    req.headers.Add("Content-Type", "application/json");
    req.headers.Add("X-Custom", "value 1");
    HttpResponse r = Run(client, req);

    EXPECT_TRUE(r.received);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(ToText(r.body), binary);
    ASSERT_NE(r.headers.Find("qvf_result"), nullptr);
    EXPECT_EQ(*r.headers.Find("QVF_RESULT"), "0");
    EXPECT_EQ(r.headers.Get("content-ENCODING"), "gzip");
    std::lock_guard lock(seen.m);
    EXPECT_EQ(seen.body, ToText(body));
    EXPECT_EQ(seen.contentType, "application/json");
    EXPECT_EQ(seen.custom, "value 1");
    // Empty means that the client sent no Expect header despite the large body.
    EXPECT_EQ(seen.expect, "");
}

TEST_F(HttpClientTest, ErrorStatusArrivesAsAResponseWithItsStatusText) {
    HttpClient client;
    HttpResponse r = Run(client, Post("/fail"));
    // An HTTP error is still a received answer: status and body are kept, and `error` is filled in
    // addition.
    EXPECT_TRUE(r.received);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(ToText(r.body), "oops");
    EXPECT_EQ(r.error, "HTTP 500 Internal Server Error");
}

TEST_F(HttpClientTest, TransportFailuresAreReportedNotThrown) {
    HttpClient client;
    // Nothing listens on port 1 of the loopback address.
    HttpRequest refused;
    refused.url = "http://127.0.0.1:1/x";
    HttpResponse r = Run(client, refused);
    EXPECT_FALSE(r.received);
    EXPECT_FALSE(r.timedOut);
    EXPECT_NE(r.error, "");
    EXPECT_TRUE(r.headers.Empty());

    // A header value that would start a new line is refused before anything is sent.
    auto injected = Post("/echo");
    injected.headers.Add("X-Custom", "a\r\nX-Evil: 1");
    bool calledDuringSend = false;
    std::optional<HttpResponse> got;
    client.Send(injected, [&](const HttpResponse& resp) { got = resp; });
    // Even a refusal found before sending must not call back inside Send; it waits for the next
    // Poll, so callers see one order of events.
    calledDuringSend = got.has_value();
    client.Poll();
    EXPECT_FALSE(calledDuringSend);
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->received);
    EXPECT_NE(got->error.find("line break"), std::string::npos);

    HttpRequest other;
    other.url = "ftp://127.0.0.1/file";
    EXPECT_FALSE(Run(client, other).received);
    std::lock_guard lock(seen.m);
    // None of the three failed requests may have reached a route that counts.
    EXPECT_EQ(seen.requests, 0);
}

TEST_F(HttpClientTest, TimeLimitAbandonsTheExchange) {
    HttpClient client;
    auto req = Post("/hold");
    // Far below the 30 seconds for which the handler can hold its answer, so the client's limit is
    // what ends the wait.
    req.timeoutSeconds = 0.2;
    HttpResponse r = Run(client, req);
    EXPECT_FALSE(r.received);
    EXPECT_TRUE(r.timedOut);
    EXPECT_NE(r.error, "");
}

TEST_F(HttpClientTest, CancelledAndDisposedRequestsNeverCallBack) {
    HttpClient client;
    bool called = false;
    auto id = client.Send(Post("/hold"), [&](const HttpResponse&) { called = true; });
    EXPECT_TRUE(client.Cancel(id));
    // The first Cancel has dropped the request, so its id is no longer known.
    EXPECT_FALSE(client.Cancel(id));

    bool next = false;
    auto sub = client.Request(Post("/hold")).Subscribe([&](const HttpResponse&) { next = true; });
    // Only the subscribed request is pending; the cancelled one no longer counts.
    EXPECT_EQ(client.PendingCount(), 1u);
    sub.Dispose();
    EXPECT_EQ(client.PendingCount(), 0u);
    gate.Open();
    // With the gate open the late answers could arrive, so these polls give a wrong callback the
    // chance to show itself.
    for (int i = 0; i < 50; ++i) client.Poll();
    EXPECT_FALSE(called);
    EXPECT_FALSE(next);
}

TEST_F(HttpClientTest, RuntimeClientCompletesWhileFramesAreStepped) {
    Runtime rt;
    int responses = 0;
    long frameOfAnswer = -1;
    // Nobody calls Poll here: stepping the Runtime must drive its current client and deliver the
    // answer within a frame.
    HttpClient::Current().Request(Post("/echo")).Subscribe([&](const HttpResponse& r) {
        ++responses;
        frameOfAnswer = Time::frameCount();
        EXPECT_EQ(r.status, 200);
    });
    EXPECT_TRUE(Until([&] { return responses > 0; }, [&] { rt.Step(1 / 60.f); }));
    EXPECT_EQ(responses, 1);
    EXPECT_GE(frameOfAnswer, 1);
}

TEST_F(HttpClientTest, AnAnswerPastItsSizeLimitEndsAsTooLargeWithoutThrowing) {
    // A server streaming for ever: receiving stops at the limit, the exchange fails with a typed
    // reason, and nothing is thrown through the transport's callbacks.
    HttpClient client;
    for (bool blocking : {false, true}) {
        SCOPED_TRACE(blocking ? "blocking" : "polled");
        auto req = Post("/endless");
        // 1 << 20 is 1048576, the number expected in the error text below.
        req.maxBodyBytes = 1 << 20;
        HttpResponse r = blocking ? HttpBlockingClient::Send(req) : Run(client, req);
        EXPECT_TRUE(r.tooLarge);
        EXPECT_FALSE(r.received);
        EXPECT_FALSE(r.timedOut);
        EXPECT_TRUE(r.body.empty());
        EXPECT_NE(r.error.find("larger than the limit of 1048576 bytes"), std::string::npos) << r.error;
    }
    // The default limit holds too; an answer within the limit is untouched.
    HttpResponse endless = HttpBlockingClient::Send(Post("/endless"));
    EXPECT_TRUE(endless.tooLarge);
    auto exact = Post("/echo");
    // The limit is inclusive: the 13-byte body passes with a limit of 13 and fails with 12.
    exact.maxBodyBytes = binary.size();
    EXPECT_EQ(ToText(HttpBlockingClient::Send(exact).body), binary);
    exact.maxBodyBytes = binary.size() - 1;
    EXPECT_TRUE(HttpBlockingClient::Send(exact).tooLarge);
}

TEST_F(HttpClientTest, BlockingClientWaitsForTheAnswer) {
    auto req = Post("/echo", ToBytes("{}"));
    HttpResponse r = HttpBlockingClient::Send(req);
    EXPECT_TRUE(r.received);
    EXPECT_EQ(ToText(r.body), binary);

    // A request without a URL must come back as a failed response, not as an exception.
    HttpRequest none;
    EXPECT_FALSE(HttpBlockingClient::Send(none).received);
}

}  // namespace
