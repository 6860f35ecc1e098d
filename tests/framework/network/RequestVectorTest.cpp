// Signed, encrypted requests written by one build (desktop or browser) are read by the other as the
// server reads them and with the client's own decoding steps (see CrossBuildVectors.h for writing
// this build's own vector).
#include <gtest/gtest.h>

#include <set>

#include "tarn/engine/codec/Base64.h"
#include "tarn/framework/network/CommandBase.h"
#include "tarn/framework/network/HttpData.h"
#include "tarn/framework/network/NetworkActivity.h"
#include "tarn/framework/network/RequestEncoderWithNetworkActivity.h"
#include "tarn/framework/network/ResponseDecorder.h"
#include "tarn/framework/network/SimpleHttpData.h"
#include "tarn/framework/network/UserLogin.h"
#include "tarn/tests/framework/core/CrossBuildVectors.h"
#include "tarn/tests/framework/network/NetworkTestSupport.h"
#include "tarn/tools/tarn-devserver/WireCodec.h"

using namespace QV::Network;
namespace Wire = Tarn::DevServer::Wire;

namespace {

// Longer than 32 characters: the cipher takes the first 32, the signature the whole key.
const std::string kSharedKey = "CrossBuildSharedKey-0123456789ab-and-the-rest";
const std::string kSessionId = "s-7f3a9c";
// A login as the manager sends it, with multi-byte text and characters JSON must escape.
const std::string kBodyJson =
    R"({"api":{"atime":"2026-01-02T03:04:05.678+09:00","platform":2,"cver":"1.2.3"},)"
    R"("user":{"uid":"ユーザー-7","pwd":"p\"w\\d\n\u0001"}})";

using Body = CommandBase::RequestBodyBase;

// The manager's encoder for one session.
std::unique_ptr<RequestEncoderWithNetworkActivity<Body>> SessionEncoder() {
    auto activity = std::make_shared<NetworkActivity>(kSharedKey);
    activity->Update("", kSessionId, 1);
    return std::make_unique<RequestEncoderWithNetworkActivity<Body>>(
        activity, [](const std::string& key) { return RequestEncoder::Standard<Body>(key); });
}

UserLogin::RequestBody Sample() {
    UserLogin::RequestBody body;
    std::string error;
    EXPECT_TRUE(body.FromJson(nlohmann::json::parse(kBodyJson), error)) << error;
    return body;
}

TEST(RequestVectors, RequestsWrittenByEveryBuildAreVerifiedAndRead) {
    NetTest::Fixture fx;
    // This build writes the same text, so a server sees one request whichever build sent it.
    HttpDataPtr own = SessionEncoder()->Encode(Sample());
    EXPECT_EQ(own->ToString(), kBodyJson);

    std::set<std::string> builds;
    for (const auto& [file, vector] : CrossBuild::Read("request")) {
        SCOPED_TRACE(file);
        const std::string key = vector.at("sharedKey");
        EXPECT_EQ(key, kSharedKey);
        EXPECT_EQ(vector.at("json").get<std::string>(), kBodyJson);
        auto raw = Engine::Base64::Decode(vector.at("body").get<std::string>());
        ASSERT_TRUE(raw.has_value());
        const std::string body = Engine::ToText(*raw);

        std::vector<std::pair<std::string, std::string>> headers = vector.at("headers");
        ASSERT_EQ(headers.size(), 4u);
        EXPECT_EQ(headers[0], (std::pair<std::string, std::string>{"Content-Type", "application/json"}));
        EXPECT_EQ(headers[1], (std::pair<std::string, std::string>{"Accept-Encoding", "gzip"}));
        EXPECT_EQ(headers[2].first, "hash");
        EXPECT_EQ(headers[3], (std::pair<std::string, std::string>{"sid", kSessionId}));
        const std::string hash = headers[2].second;

        // The server's side.
        EXPECT_EQ(hash, Wire::HmacHex(key, body));
        EXPECT_EQ(Wire::DecodeBody(body, key).value_or("?"), kBodyJson);

        // The client's own steps, which read answers in the same form.
        auto headerMap = std::make_shared<Engine::HttpHeaders>();
        headerMap->Add(ResponseDecorder::HashKey, hash);
        HttpDataPtr received = std::make_shared<SimpleHttpData>(*raw, headerMap);
        EXPECT_NO_THROW(ResponseDecorder::CheckHashSHA256(received, key));
        Bytes plain = ResponseDecorder::Decrypt(ResponseDecorder::DecompressedByGZip(*raw), key);
        // Decrypt leaves zero bytes where the padding was.
        std::string text = Engine::ToText(plain);
        text.erase(text.find_last_not_of('\0') + 1);
        EXPECT_EQ(text, kBodyJson);
        builds.insert(vector.at("build").get<std::string>());
    }
    // Both directions are only covered while both builds' vectors are committed.
    EXPECT_TRUE(builds.count("desktop"));
    EXPECT_TRUE(builds.count("browser"));
}

TEST(RequestVectors, DISABLED_WriteThisBuildsVector) {
    NetTest::Fixture fx;
    HttpDataPtr data = SessionEncoder()->Encode(Sample());
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [name, value] : *data->GetHeaders()) headers.push_back({name, value});
    CrossBuild::WriteThisBuilds("request", {{"sharedKey", kSharedKey},
                                            {"json", data->ToString()},
                                            {"headers", headers},
                                            {"body", Engine::Base64::Encode(data->GetBody())}});
}

}  // namespace
