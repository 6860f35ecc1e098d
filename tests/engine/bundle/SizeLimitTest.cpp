/*
 * Checks that a download or a local bundle file ends at its size limit, and what remains of a
 * request after Dispose. A loopback server offers an endless answer, one with a huge announced
 * length and one of ten bytes. The tests step a Runtime until the request or job reports that it
 * is done and then read the outcome. An answer past the limit must end as an error with no partial
 * bytes left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "tarn/engine/bundle/BundleRequest.h"
#include "tarn/engine/bundle/BundleDownload.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/tests/framework/network/LoopbackServer.h"

using namespace Engine;

namespace {

// Zeros for as long as the client takes them.
bool StreamZeros(httplib::DataSink& sink) {
    static const std::string chunk(64 * 1024, '\0');
    // Returning false ends the answer once the client has gone; otherwise the server would go on
    // sending.
    return sink.is_writable() && sink.write(chunk.data(), chunk.size());
}

// A bundle server gone wrong: an endless answer, and one that announces 8 GiB.
LoopbackServer HostileServer() {
    return LoopbackServer([](httplib::Server& s) {
        s.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            // Chunked encoding announces no length, so the client has to count what arrives.
            res.set_chunked_content_provider("application/octet-stream",
                                             [](std::size_t, httplib::DataSink& sink) { return StreamZeros(sink); });
        });
        s.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            // `std::size_t{8}` makes this a 64-bit shift to 8589934592; the int `8 << 30` would
            // overflow.
            res.set_content_provider(std::size_t{8} << 30, "application/octet-stream",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) { return StreamZeros(sink); });
        });
        s.Get("/small", [](const httplib::Request&, httplib::Response& res) { res.set_content("0123456789", "text/plain"); });
    });
}

std::shared_ptr<BundleRequest> Finish(Runtime& rt, std::shared_ptr<BundleRequest> request) {
    // The wait steps the runtime, so a request that needs frames to make progress can finish.
    // EXPECT_TRUE lets the test go on if the wait fails, and the caller then gets a request that
    // is not done.
    EXPECT_TRUE(Until([&] { return request->isDone(); }, [&] { rt.Step(1 / 60.f); })) << request->url();
    return request;
}

}  // namespace

TEST(DownloadSizeLimit, AnswersPastTheLimitEndTheRequestAsTooLarge) {
    LoopbackServer server = HostileServer();
    Runtime rt;
    struct Case {
        const char* path;
        std::uint64_t limit;  // 0: the default
        bool tooLarge;
    } cases[] = {
        {"/endless", 1 << 20, true},
        {"/endless", 0, true},  // an answer without a length still ends at the default limit
        {"/huge", 0, true},     // refused by its announced length
        {"/small", 10, false},
        {"/small", 9, true},
    };
    // The limit is inclusive: the ten bytes of /small pass at 10 and fail at 9.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " limit " + std::to_string(c.limit));
        auto request = BundleRequest::Get(server.Url(c.path));
        if (c.limit) request->SetMaxBytes(c.limit);
        request->Send();
        Finish(rt, request);
        EXPECT_EQ(request->isTooLarge(), c.tooLarge) << request->error();
        if (c.tooLarge) {
            EXPECT_TRUE(request->isNetworkError());
            EXPECT_TRUE(request->data().empty());
            EXPECT_NE(request->error().find("larger than the limit"), std::string::npos) << request->error();
        } else {
            EXPECT_EQ(ToText(request->data()), "0123456789");
        }
    }
}

TEST(DownloadSizeLimit, ABundleLargerThanItsLimitIsNotReadFromAFileEither) {
    auto dir = std::filesystem::temp_directory_path() / ("tarn-limit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "big.bundle", std::ios::binary) << std::string(4096, 'x');
    Runtime rt;
    // The file has 4096 bytes against a limit of 1000, and a local path must end with the same
    // flags as an oversized server answer.
    auto job = detail::BundleDownload::Start((dir / "big.bundle").string(), true, 1000);
    EXPECT_TRUE(Until([&] { return job->Done(); }, [&] { rt.Step(1 / 60.f); }));
    EXPECT_TRUE(job->tooLarge);
    EXPECT_TRUE(job->networkError);
    EXPECT_TRUE(job->body.empty());
    std::filesystem::remove_all(dir);
}

// The asset loader disposes a request once it has decided on its answer: the outcome stays
// readable, the bytes go.
TEST(BundleRequestDispose, ADecidedRequestKeepsItsOutcomeAndLetsGoOfItsBytes) {
    LoopbackServer server = HostileServer();
    Runtime rt;
    auto request = BundleRequest::Get(server.Url("/small"));
    request->Send();
    Finish(rt, request);
    // The bytes have to be present here, or the empty data after Dispose would prove nothing.
    ASSERT_EQ(ToText(request->data()), "0123456789");
    request->Dispose();
    EXPECT_TRUE(request->isDone());
    EXPECT_FALSE(request->isNetworkError()) << request->error();
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_TRUE(request->data().empty());
    EXPECT_EQ(request->assetBundle(), nullptr);
}
