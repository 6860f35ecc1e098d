#include <gtest/gtest.h>

#include "tarn/engine/codec/Base64.h"
#include "tarn/engine/codec/Gzip.h"
#include "tarn/framework/network/HttpData.h"
#include "tarn/framework/network/NetworkException.h"
#include "tarn/framework/network/RequestEncoder.h"
#include "tarn/framework/network/RequestEncoderWithNetworkActivity.h"
#include "tarn/framework/network/SimpleHttpData.h"
#include "tarn/tools/tarn-devserver/WireCodec.h"

using namespace QV::Network;
namespace Wire = Tarn::DevServer::Wire;

namespace {

// The visiting order fixes the JSON text: name before level gives {"name":"player","level":3},
// which the tests compare literally.
struct Body {
    std::string name = "player";
    int level = 3;
    template <class V>
    void VisitFields(V& v) {
        v("name", name);
        v("level", level);
    }
};

struct Empty {
    template <class V>
    void VisitFields(V&) {}
};

// Exactly 32 ASCII characters, so the cipher key and the signing key are the same text here.
const std::string kKey32 = "0123456789abcdef0123456789ABCDEF";
// Begins with kKey32 and adds 14 characters, 46 in all: the cipher key stays the same while the
// signature changes.
const std::string kKey48 = kKey32 + "-and-more-key-";

std::string Text(const Bytes& b) { return Engine::ToText(b); }

// Keeps the order in which the map iterates, so comparisons check header order as well as
// presence.
std::vector<std::string> Names(const Engine::HttpHeaders& h) {
    std::vector<std::string> out;
    for (const auto& [k, v] : h) out.push_back(k);
    return out;
}

// Gives None when nothing is thrown, which then differs from the expected failure. Exceptions of
// other types pass through and fail the test.
ClientErrorType TypeOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const NetworkException& e) {
        return e.ClientErrorType();
    }
    return ClientErrorType::None;
}

TEST(RequestEncoding, StandardPipelineMatchesTheWireFormatWithAFreshIvEachTime) {
    auto encoder = RequestEncoder::Standard<Body>(kKey32);
    Body body;
    HttpDataPtr a = encoder->Encode(body);
    HttpDataPtr b = encoder->Encode(body);
    Bytes bodyA = a->GetBody(), bodyB = b->GetBody();
    auto headersA = a->GetHeaders(), headersB = b->GetHeaders();

    // Body and key are equal both times, so only the IV can make the bytes differ. The hash covers
    // those bytes and differs with them.
    EXPECT_NE(bodyA, bodyB);
    EXPECT_NE(*headersA->Find("hash"), *headersB->Find("hash"));
    for (auto [data, headers] : {std::pair{bodyA, headersA}, std::pair{bodyB, headersB}}) {
        // Checked by an independent implementation of the server's side.
        EXPECT_EQ(*headers->Find("hash"), Wire::HmacHex(kKey32, Text(data)));
        EXPECT_EQ(Wire::DecodeBody(Text(data), kKey32).value_or("?"), R"({"name":"player","level":3})");
        EXPECT_EQ(Names(*headers), (std::vector<std::string>{"Content-Type", "Accept-Encoding", "hash"}));
        EXPECT_EQ(*headers->Find("Content-Type"), "application/json");
        EXPECT_EQ(*headers->Find("Accept-Encoding"), "gzip");
    }
    // The text form the manager logs is the plain JSON.
    EXPECT_EQ(a->ToString(), R"({"name":"player","level":3})");
}

TEST(RequestEncoding, CipherUsesTheFirst32CharactersAndTheHashTheWholeKey) {
    HttpDataPtr data = RequestEncoder::Standard<Body>(kKey48)->Encode(Body{});
    std::string body = Text(data->GetBody());
    EXPECT_EQ(*data->GetHeaders()->Find("hash"), Wire::HmacHex(kKey48, body));
    EXPECT_NE(*data->GetHeaders()->Find("hash"), Wire::HmacHex(kKey32, body));
    // The short key still opens the body, although line for line the signature above needs the
    // long one.
    EXPECT_TRUE(Wire::DecodeBody(body, kKey32).has_value());

    // With 31 characters there is one byte too few for a 32-byte AES key.
    EXPECT_EQ(TypeOf([] { RequestEncoder::Standard<Body>(kKey32.substr(0, 31))->Encode(Body{}); }),
              ClientErrorType::FailedEncrypt);
    // 32 characters that are not all ASCII are more than 32 bytes: not an AES-256 key.
    EXPECT_EQ(TypeOf([] { RequestEncoder::Standard<Body>("\xc3\xa9" + kKey32.substr(0, 31))->Encode(Body{}); }),
              ClientErrorType::FailedEncrypt);
}

TEST(RequestEncoding, EmptyObjectStillGivesIvAndOneCipherBlock) {
    HttpDataPtr data = RequestEncoder::Standard<Empty>(kKey32)->Encode(Empty{});
    Bytes text = Engine::Gzip::Decompress(data->GetBody());
    auto raw = Engine::Base64::Decode(Engine::ToText(text));
    ASSERT_TRUE(raw.has_value());
    // The two bytes of {} are padded to one 16-byte block, and the 16-byte IV stands before it: 16
    // + 16 = 32.
    EXPECT_EQ(raw->size(), 32u);
    EXPECT_EQ(Wire::DecodeBody(Text(data->GetBody()), kKey32).value_or("?"), "{}");
}

TEST(RequestEncoding, SessionIdHeaderOnlyWhileOneIsKnown) {
    auto activity = std::make_shared<NetworkActivity>(kKey32);
    // The encoder gets a factory instead of a finished encoder, because the key may change in the
    // session between two encodings.
    RequestEncoderWithNetworkActivity<Body> encoder(activity, [](const std::string& k) {
        return RequestEncoder::Standard<Body>(k);
    });
    EXPECT_FALSE(encoder.Encode(Body{})->GetHeaders()->Contains("sid"));

    // The empty key leaves kKey32 in use; only the session id and the time stamp change.
    activity->Update("", "session-1", 5);
    auto h = encoder.Encode(Body{})->GetHeaders();
    // The session id comes after the hash, which is computed over the body alone, so adding it
    // does not invalidate the signature.
    EXPECT_EQ(Names(*h), (std::vector<std::string>{"Content-Type", "Accept-Encoding", "hash", "sid"}));
    EXPECT_EQ(*h->Find("sid"), "session-1");

    // Empty values keep what is known; a new key signs from the next encoding on.
    activity->Update(kKey48, "", 6);
    // The session header is added to the map once per encoding: evaluate it once, as the manager does.
    HttpDataPtr next = encoder.Encode(Body{});
    auto nextHeaders = next->GetHeaders();
    EXPECT_EQ(*nextHeaders->Find("sid"), "session-1");
    EXPECT_EQ(*nextHeaders->Find("hash"), Wire::HmacHex(kKey48, Text(next->GetBody())));
    EXPECT_EQ(activity->TimeStamp(), 6);

    // Unlike Update with empty values, Initialize forgets the session id and sets the time stamp
    // back to 0.
    activity->Initialize(kKey32);
    EXPECT_FALSE(encoder.Encode(Body{})->GetHeaders()->Contains("sid"));
    EXPECT_EQ(activity->TimeStamp(), 0);
}

TEST(RequestEncoding, UnsharedHeaderAdditionFailsWhenEvaluatedTwice) {
    auto base = std::make_shared<SimpleHttpData>(Engine::ToBytes("x"), std::make_shared<Engine::HttpHeaders>());
    HttpDataPtr added = HttpData::AddHeader(base, "k", "v");
    // The first evaluation puts "k" into the header map that base holds; the second finds it there
    // already and throws.
    added->GetHeaders();
    EXPECT_THROW(added->GetHeaders(), std::invalid_argument);

    HttpDataPtr shared = HttpData::Share(HttpData::AddHeader(
        std::make_shared<SimpleHttpData>(Engine::ToBytes("x"), std::make_shared<Engine::HttpHeaders>()), "k", "v"));
    // Compares the map pointers: sharing hands out the first result again, so the header is added
    // once.
    EXPECT_EQ(shared->GetHeaders(), shared->GetHeaders());
    EXPECT_EQ(*shared->GetHeaders()->Find("k"), "v");
}

TEST(RequestEncoding, CombinatorsKeepTheTextFormAndNameMissingArguments) {
    auto data = std::make_shared<SimpleHttpData>(Engine::ToBytes("abc"), std::make_shared<Engine::HttpHeaders>(), "{\"a\":1}");
    // Content-Length is the outer step, so it counts the bytes after the conversion; the reversal
    // turns abc into cba and the length stays 3.
    HttpDataPtr wrapped = HttpData::AddContentLength(HttpData::Select(data, [](const Bytes& b) { return Bytes(b.rbegin(), b.rend()); }));
    EXPECT_EQ(Text(wrapped->GetBody()), "cba");
    EXPECT_EQ(*wrapped->GetHeaders()->Find("Content-Length"), "3");
    EXPECT_EQ(wrapped->ToString(), "{\"a\":1}");
    // The text form is available even though the header getter returns a null map.
    EXPECT_EQ(HttpData::Create([] { return Bytes{}; }, [] { return HttpHeaderMap(); })->ToString(), "[AnonymousRequestData]");
    EXPECT_EQ(SimpleHttpData(Bytes{}, std::make_shared<Engine::HttpHeaders>()).ToString(), "[SimpleRequestData]");

    // The exception text must be exactly the parameter's name. An empty result means that nothing
    // was thrown, and it matches no expected name.
    auto argumentName = [](const std::function<void()>& fn) -> std::string {
        try {
            fn();
        } catch (const std::invalid_argument& e) {
            return e.what();
        }
        return "";
    };
    RequestEncoderPtr<Body> encoder = std::make_shared<JsonEncoder<Body>>();
    EXPECT_EQ(argumentName([] { SimpleHttpData(Bytes{}, nullptr); }), "header");
    EXPECT_EQ(argumentName([] { HttpData::Create({}, [] { return HttpHeaderMap(); }); }), "getBody");
    EXPECT_EQ(argumentName([] { HttpData::Create([] { return Bytes{}; }, {}); }), "getHeaders");
    EXPECT_EQ(argumentName([] { RequestEncoder::Create<Body>({}); }), "encode");
    EXPECT_EQ(argumentName([] { RequestEncoder::Share<Body>(nullptr); }), "encoder");
    EXPECT_EQ(argumentName([&] { RequestEncoder::Select<Body>(encoder, BytesConverter()); }), "converter");
    EXPECT_EQ(argumentName([&] { RequestEncoder::AddHeader<Body>(encoder, "", "v"); }), "key");
}

TEST(RequestEncoding, HashOverTheExactBytes) {
    // The length 3 is given explicitly because the literal starts with a zero byte, where a plain
    // C string would end.
    auto data = std::make_shared<SimpleHttpData>(Engine::ToBytes(std::string("\0\x01\xff", 3)), std::make_shared<Engine::HttpHeaders>());
    HttpDataPtr hashed = HttpData::AddHash(data, kKey48);
    EXPECT_EQ(*hashed->GetHeaders()->Find("hash"), Wire::HmacHex(kKey48, std::string("\0\x01\xff", 3)));
}

}  // namespace
