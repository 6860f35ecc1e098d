/*
 * Downloads a bundle from a loopback server that stops at the halfway point and checks the
 * progress figures before, during and after the stop. HalfThenRest is the gate: its handler sends
 * the first half, then blocks on the server side until the test calls Open. The first test runs
 * the same checks on both download facilities through the closures in Download and drives them
 * with Runtime::Step; the second uses an HttpClient directly and drives it with Poll. The order
 * matters in both: wait for the first half, check the held state, call Open, then wait for the
 * end.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "tarn/engine/bundle/AssetBundleFormat.h"
#include "tarn/engine/bundle/BundleRequest.h"
#include "tarn/engine/bundle/LegacyDownload.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/net/HttpClient.h"
#include "tarn/engine/net/HttpTransport.h"
#include "tarn/tests/framework/network/LoopbackServer.h"

using namespace Engine;

namespace {

// A bundle large enough to arrive in several pieces; noise, so that it does not shrink.
Bytes NoisyBundle() {
    // The fixed seed gives the same text on each run, so the file size and the halfway point do
    // not vary.
    std::mt19937 random(7);
    std::string text(256 * 1024, ' ');
    for (char& c : text) c = static_cast<char>('a' + random() % 26);
    AssetBundleWriter w("big");
    std::string error;
    w.Add("readme", AssetKind::Text, ToBytes(text), error);
    return w.Build();
}

// Sends the first part of the file, then holds the rest until the test lets it go (or ends).
class HalfThenRest {
public:
    // The route handlers keep a pointer to this object, so it must outlive the server. The tests
    // declare it before the LoopbackServer, which is therefore destroyed first.
    explicit HalfThenRest(Bytes file) : file_(std::move(file)) {}
    std::size_t size() const { return file_.size(); }
    // Rounds down for an odd size: of 101 bytes, 50 go out first and 51 are held.
    std::size_t half() const { return file_.size() / 2; }
    void Route(httplib::Server& s, const std::string& path) {
        s.Get(path, [this](const httplib::Request&, httplib::Response& res) {
            // The full size is announced up front, which is what lets the client know the expected
            // length while only half has arrived.
            res.set_content_provider(file_.size(), "application/octet-stream",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         const char* data = reinterpret_cast<const char*>(file_.data());
                                         // The first call comes with offset 0 and writes half()
                                         // bytes, so the next call has offset half() and falls
                                         // through to Wait.
                                         if (offset < half()) return sink.write(data, half());
                                         Wait();
                                         return sink.write(data + offset, file_.size() - offset);
                                     });
        });
    }
    void Open() {
        {
            // The flag changes under the mutex, so a waiter cannot test it, miss the change and
            // then sleep through the notification.
            std::lock_guard lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }

private:
    void Wait() {
        std::unique_lock lock(m_);
        // The predicate makes an Open that came before the wait return at once. The 30 second
        // limit ends the wait for a test that failed before Open; the rest of the file is then
        // sent anyway.
        cv_.wait_for(lock, std::chrono::seconds(30), [this] { return open_; });
    }
    Bytes file_;
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

// The two download facilities, seen the same way.
struct Download {
    // These closures share ownership of the download they read, so it lives as long as this
    // struct.
    std::function<bool()> isDone;
    std::function<float()> progress;
    std::function<std::uint64_t()> received;
    std::function<std::int64_t()> expected;
    std::function<bool()> hasBundle;
};

struct Case {
    const char* name;
    // Returns with the download already started, whichever facility is behind it.
    std::function<Download(const std::string& url)> start;
};

const Case kCases[] = {
    {"BundleRequest",
     [](const std::string& url) {
         auto r = BundleRequest::GetAssetBundle(url);
         // This facility sends nothing until told to, unlike LegacyDownload, which starts when
         // constructed.
         r->Send();
         return Download{[r] { return r->isDone(); }, [r] { return r->downloadProgress(); },
                         [r] { return r->downloadedBytes(); }, [r] { return r->expectedBytes(); },
                         [r] { return r->assetBundle() != nullptr; }};
     }},
    {"LegacyDownload",
     [](const std::string& url) {
         auto d = std::make_shared<LegacyDownload>(url);
         return Download{[d] { return d->isDone(); }, [d] { return d->progress(); },
                         [d] { return d->downloadedBytes(); }, [d] { return d->expectedBytes(); },
                         [d] { return d->assetBundle() != nullptr; }};
     }},
};

TEST(BundleDownloadProgress, BytesReceivedAndExpectedComeThroughTheTransportTheHttpClientUses) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        HalfThenRest file(NoisyBundle());
        // The routes capture file by reference, and the server runs them while the test thread is
        // busy stepping.
        LoopbackServer server([&](httplib::Server& s) {
            file.Route(s, "/big");
            s.Get("/small",
                  [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
        });
        // Created before anything asks for HttpClient::Current() or HttpTransport::Current(), and
        // anew for each case.
        Runtime rt;
        Download d = c.start(server.Url("/big"));
        bool answered = false;
        HttpRequest small;
        small.method = "GET";
        small.url = server.Url("/small");
        // Sent after the large download, so its answer must come while that one is still held
        // back.
        HttpClient::Current().Send(small, [&](const HttpResponse& r) { answered = r.status == 200; });
        EXPECT_EQ(HttpTransport::Current()->PendingCount(), 2u) << "one transport carries both";
        // No Step has run yet, so nothing can have been counted.
        EXPECT_EQ(d.progress(), 0.f);

        // Waits for both conditions, since the two transfers may get there in either order.
        ASSERT_TRUE(Until([&] { return d.received() >= file.half() && answered; }, [&] { rt.Step(1 / 60.f); }));
        EXPECT_FALSE(d.isDone());
        EXPECT_EQ(d.received(), file.half()) << "the rest is held back";
        EXPECT_EQ(d.expected(), static_cast<std::int64_t>(file.size()));
        // Half of the file over the whole is about 0.5; the margin of 0.05 absorbs rounding.
        EXPECT_GT(d.progress(), 0.45f);
        EXPECT_LT(d.progress(), 0.55f);

        file.Open();
        ASSERT_TRUE(Until([&] { return d.isDone(); }, [&] { rt.Step(1 / 60.f); }));
        EXPECT_EQ(d.progress(), 1.f);
        EXPECT_EQ(d.received(), file.size());
        EXPECT_TRUE(d.hasBundle());
        // Both transfers have left the transport once they are finished, not just the large one.
        EXPECT_EQ(HttpTransport::Current()->PendingCount(), 0u);
    }
}

TEST(BundleDownloadProgress, TheHttpClientReportsProgressOnTheRequest) {
    HalfThenRest file(NoisyBundle());
    LoopbackServer server([&](httplib::Server& s) { file.Route(s, "/big"); });
    HttpClient client;
    HttpRequest request;
    request.method = "GET";
    request.url = server.Url("/big");
    std::vector<HttpProgress> seen;
    request.onProgress = [&](const HttpProgress& p) { seen.push_back(p); };
    std::optional<HttpResponse> got;
    client.Send(request, [&](const HttpResponse& r) { got = r; });
    // The empty check must come first, because back() on an empty vector is undefined.
    ASSERT_TRUE(Until([&] { return !seen.empty() && seen.back().received >= file.half(); }, [&] { client.Poll(); }));
    EXPECT_EQ(seen.back().expected, static_cast<std::int64_t>(file.size()));
    EXPECT_FALSE(got.has_value());
    file.Open();
    ASSERT_TRUE(Until([&] { return got.has_value(); }, [&] { client.Poll(); }));
    EXPECT_EQ(seen.back().received, file.size()) << "the last bytes are reported before the answer";
    EXPECT_EQ(got->body.size(), file.size());
    // Strictly greater: a report that repeats the previous byte count would fail here.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i].received, seen[i - 1].received);
}

}  // namespace
