/*
 * Checks the client's response decoding against bodies sealed and signed by the dev server's
 * separate wire codec. A sealed body is JSON encrypted behind its IV, written as Base64, then
 * gzipped, and the digest covers those gzip bytes. Decoding therefore checks the digest, unzips
 * and decrypts, while parsing into the response type waits until Get is called. The helpers below
 * build good responses, and the tests damage one layer at a time to see that the matching error
 * type comes out.
 */
#include <gtest/gtest.h>

#include "tarn/framework/core/QVDebug.h"
#include "tarn/tests/framework/network/NetworkTestSupport.h"
#include "tarn/framework/network/GateOpen.h"
#include "tarn/framework/network/HttpData.h"
#include "tarn/framework/network/NetworkException.h"
#include "tarn/framework/network/ResponseDecorder.h"
#include "tarn/tools/tarn-devserver/WireCodec.h"

using namespace QV::Network;
namespace Wire = Tarn::DevServer::Wire;

namespace {

// Longer than 32 characters on purpose: the cipher uses the first 32, while the digest uses the
// whole key.
const std::string kKey = "0123456789abcdef0123456789ABCDEF-session";
const std::string kJson = R"({"timestamp":1700000000123,"message":"hi","data":{"sessionid":"s1","ep_res":"r","extra":1}})";

// Without a hash the header is left out entirely, which is not the same as sending an empty one.
HttpDataPtr Response(const std::string& body, std::optional<std::string> hash) {
    Engine::HttpResponse r;
    r.received = true;
    r.status = 200;
    r.body = Engine::ToBytes(body);
    r.headers.Add("QVF_RESULT", "0");
    if (hash) r.headers.Add("qvfhash", *hash);  // received names may come in any case
    return HttpData::FromWWW(r);
}

// The digest is taken over the body exactly as passed, so any damage meant to get past the hash
// check must be done before this call.
HttpDataPtr Signed(const std::string& body, const std::string& key = kKey) { return Response(body, Wire::HmacHex(key, body)); }

std::string Sealed(const std::string& json, const std::string& key = kKey) { return *Wire::EncodeBody(json, key); }

// The cast to unsigned char matters because toupper is undefined for negative values other than
// EOF.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST(ResponseDecoding, StandardPipelineReadsTheWireFormatIntoTheResponseType) {
    auto activity = std::make_shared<NetworkActivity>(kKey);
    DecodedDataPtr decoded = ResponseDecorder::Standard(activity)->Decode(Signed(Sealed(kJson)));
    // The 91 bytes of kJson decrypt to 96 with five zeros at the end, so equality here also shows
    // that ToString drops the padding.
    EXPECT_EQ(decoded->ToString(), kJson);
    auto body = decoded->Get<GateOpen::ResponseBody>();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->timestamp, 1700000000123);
    EXPECT_EQ(body->message, "hi");
    EXPECT_EQ(body->data.Sessionid(), "s1");
    EXPECT_EQ(body->data.EpRes(), "r");
    EXPECT_EQ(body->data.SharedKey(), "");  // missing fields read as empty; unknown ones are ignored
}

TEST(ResponseDecoding, SeventeenBytesOfPlainTextComeBackPaddedWithZerosAndStillParse) {
    const std::string json = R"({"message":"abc"})";
    ASSERT_EQ(json.size(), 17u);
    // Undoes gzip and Base64 to get the IV plus two cipher blocks, 48 bytes. Decrypt takes Base64
    // text that is already unzipped, hence the encoding again below.
    std::string raw = *Wire::Base64Decode(*Wire::Gunzip(Sealed(json), 1 << 20));
    Bytes plain = ResponseDecorder::Decrypt(Engine::ToBytes(Wire::Base64Encode(raw)), kKey);
    ASSERT_EQ(plain.size(), 32u);
    EXPECT_EQ(Engine::ToText(Engine::ByteSpan(plain).first(17)), json);
    EXPECT_EQ(Bytes(plain.begin() + 17, plain.end()), Bytes(15, 0));

    auto activity = std::make_shared<NetworkActivity>(kKey);
    auto body = ResponseDecorder::Standard(activity)->Decode(Signed(Sealed(json)))->Get<GateOpen::ResponseBody>();
    EXPECT_EQ(body->message, "abc");
}

// Decryption decodes the IV apart from the cipher text (they share the sixth Base64 group); every
// plain length comes back as the independent wire codec sealed it, and text that is damaged on
// either side of that split, or too short to hold a cipher block, fails as FailedDecrypt.
TEST(ResponseDecoding, DecryptReadsEveryLengthAndRejectsDamageOnBothSidesOfTheIv) {
    // Lengths sit around the 16-byte block edges. Padding is always added, so 15 gives 16 bytes,
    // but 16 gives 32 with a whole block of padding.
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 33u, 4096u}) {
        std::string json(n, 'j');
        std::string text = *Wire::Gunzip(Sealed(json), 1 << 20);
        Bytes plain = ResponseDecorder::Decrypt(Engine::ToBytes(text), kKey);
        ASSERT_EQ(plain.size(), (n / 16 + 1) * 16) << n;
        EXPECT_EQ(Engine::ToText(Engine::ByteSpan(plain).first(n)), json);
        EXPECT_EQ(Bytes(plain.begin() + static_cast<std::ptrdiff_t>(n), plain.end()), Bytes(plain.size() - n, 0));
    }
    const std::string text = *Wire::Gunzip(Sealed(kJson), 1 << 20);
    std::vector<std::string> bad;
    // The 16 IV bytes end inside the Base64 group at characters 20 to 23. Index 0 hits the IV
    // alone, 21 and 23 the shared group, and 24 onwards only cipher text.
    for (std::size_t i : {0u, 21u, 23u, 24u, 25u, 40u}) {
        std::string damaged = text;
        damaged[i] = '*';
        bad.push_back(damaged);
    }
    std::string early = text;
    // Padding in the shared group ends the Base64 early although more text follows.
    early[23] = '=';
    bad.push_back(early);
    // 0 and 15 are shorter than an IV, 16 has no cipher text, and the others leave a partial
    // block, such as 33 - 16 = 17. 32 is left out because an IV plus one whole block is well
    // formed and could fail only on its padding.
    for (std::size_t raw : {0u, 15u, 16u, 17u, 18u, 31u, 33u}) bad.push_back(Wire::Base64Encode(std::string(raw, 'r')));
    // Dropping the last Base64 group removes one to three bytes, so the cipher text no longer
    // fills whole blocks.
    bad.push_back(text.substr(0, text.size() - 4));
    for (const auto& b : bad) {
        try {
            ResponseDecorder::Decrypt(Engine::ToBytes(b), kKey);
            ADD_FAILURE() << "no failure for " << b;
        } catch (const NetworkException& e) {
            EXPECT_EQ(e.ClientErrorType(), ClientErrorType::FailedDecrypt) << b;
        }
    }
}

TEST(ResponseDecoding, EachMalformedResponseFailsWithItsType) {
    const std::string good = Sealed(kJson);
    const std::string gzipOfNonBase64 = Wire::Gzip("%%% not Base64 %%%");
    const std::string gzipOfShortBase64 = Wire::Gzip(Wire::Base64Encode("too short"));
    // Under a wrong key about one seal in 256 still ends in valid padding: take one that the
    // independent codec refuses too.
    std::string underAnotherKey;
    do underAnotherKey = Sealed(kJson, "another-key-another-key-another-key");
    while (Wire::DecodeBody(underAnotherKey, kKey));
    struct Case {
        const char* what;
        HttpDataPtr data;
        ClientErrorType expected;
    };
    // Cases follow the order of the decoding steps. From "not gzip" on, each body is signed with
    // the right key, since otherwise the hash check would fail first and hide the later error.
    // Adding "!" to the key leaves its first 32 characters alone, so only the digest differs. The
    // truncated gzip loses five bytes of its eight-byte trailer, so the compressed data is whole
    // but its checksum and length are not.
    std::vector<Case> cases = {
        {"no hash header", Response(good, std::nullopt), ClientErrorType::InvalidResponseHash},
        {"upper-case digest", Response(good, Upper(Wire::HmacHex(kKey, good))), ClientErrorType::InvalidResponseHash},
        {"digest of other bytes", Response(good, Wire::HmacHex(kKey, good + "x")), ClientErrorType::InvalidResponseHash},
        {"digest under another key", Signed(good, kKey + "!"), ClientErrorType::InvalidResponseHash},
        {"not gzip", Signed(Wire::Base64Encode("plain")), ClientErrorType::FailedDecompress},
        {"truncated gzip", Signed(good.substr(0, good.size() - 5)), ClientErrorType::FailedDecompress},
        {"gzip of non-Base64 text", Signed(gzipOfNonBase64), ClientErrorType::FailedDecrypt},
        {"shorter than an IV", Signed(gzipOfShortBase64), ClientErrorType::FailedDecrypt},
        {"sealed under another key", Signed(underAnotherKey), ClientErrorType::FailedDecrypt},
    };
    for (const auto& c : cases) {
        auto activity = std::make_shared<NetworkActivity>(kKey);
        try {
            ResponseDecorder::Standard(activity)->Decode(c.data);
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const NetworkException& e) {
            EXPECT_EQ(e.ClientErrorType(), c.expected) << c.what;
            EXPECT_EQ(e.ErrorLevel(), ErrorLevel::Critical) << c.what;
        }
    }
}

TEST(ResponseDecoding, TextThatIsNotTheResponseTypeFailsWhenItIsRead) {
    auto activity = std::make_shared<NetworkActivity>(kKey);
    for (std::string json : {std::string("not JSON"), std::string(R"({"timestamp":"soon"})"), std::string("[1,2]")}) {
        // Decoding stays outside the try block: these texts are correctly sealed and must decode,
        // and only Get may fail.
        DecodedDataPtr decoded = ResponseDecorder::Standard(activity)->Decode(Signed(Sealed(json)));
        try {
            decoded->Get<GateOpen::ResponseBody>();
            ADD_FAILURE() << json;
        } catch (const NetworkException& e) {
            EXPECT_EQ(e.ClientErrorType(), ClientErrorType::FailedParse) << json;
        }
    }
}

TEST(ResponseDecoding, KeyIsReadFromTheSessionAtEachDecode) {
    auto activity = std::make_shared<NetworkActivity>(kKey);
    ResponseDecoderPtr decoder = ResponseDecorder::Standard(activity);
    const std::string newKey = "a-brand-new-shared-key-from-login-0123456789";
    // The session still holds kKey here, so a response made with the new key is refused. The same
    // decoder accepts it after Update, which would fail if the key were copied when the decoder
    // was built.
    EXPECT_THROW(decoder->Decode(Signed(Sealed(kJson, newKey), newKey)), NetworkException);
    activity->Update(newKey, "sid", 1);
    EXPECT_NO_THROW(decoder->Decode(Signed(Sealed(kJson, newKey), newKey)));
}

TEST(ResponseDecoding, DifferingDigestIsReportedOnlyInDebugMode) {
    const std::string body = Sealed(kJson);
    const std::string wrong = Wire::HmacHex(kKey, "other");
    const std::string expected =
        "<color=red>Conflicted Hash: [Server] != [Client]\n" + wrong + "!=" + Wire::HmacHex(kKey, body) + "</color>";
    for (bool debug : {true, false}) {
        NetTest::Fixture fx(debug);
        // The mismatch must throw in both modes; debug mode changes only what is logged.
        EXPECT_THROW(ResponseDecorder::CheckHashSHA256(Response(body, wrong), kKey), NetworkException);
        auto lines = QV::QVDebug::BasicLogObject().Logs();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), expected), debug ? 1 : 0);
        for (const auto& l : lines) EXPECT_EQ(l.find(kKey), std::string::npos) << "the key reached the log";
    }
}

TEST(ResponseDecoding, ComposedDecodersRunTheirStepsInOrder) {
    std::vector<std::string> seen;
    ResponseDecoderPtr json = std::make_shared<JsonDecoder>();
    // No hash check or decryption is composed here, so the plain body "raw" reaches the body step
    // unchanged. That step swaps in JSON for the inner decoder, and the Do step must run before
    // it.
    ResponseDecoderPtr decoder = ResponseDecorder::Do(
        ResponseDecorder::ComposeRightBody(json, [&](const Bytes& b) {
            seen.push_back("body:" + Engine::ToText(b));
            return Engine::ToBytes(R"({"message":"m"})");
        }),
        [&](const HttpDataPtr&) { seen.push_back("do"); });
    auto body = decoder->Decode(Signed("raw"))->Get<GateOpen::ResponseBody>();
    EXPECT_EQ(body->message, "m");
    EXPECT_EQ(seen, (std::vector<std::string>{"do", "body:raw"}));

    // A getter that hands back another type is a cast error; none stays none.
    auto other = ResponseDecorder::Create([](const HttpDataPtr&, const DecodeType&) {
        return DecodedObject::Of(std::make_shared<int>(1));
    })->Decode(Signed("x"));
    // Decode itself succeeds; the wrong type shows up only when Get asks for a ResponseBody.
    EXPECT_THROW(other->Get<GateOpen::ResponseBody>(), std::bad_cast);
    EXPECT_EQ(other->ToString(), "[AnonymousDecodedData]");
    auto none = ResponseDecorder::Create([](const HttpDataPtr&, const DecodeType&) { return DecodedObject{}; })->Decode(Signed("x"));
    EXPECT_EQ(none->Get<GateOpen::ResponseBody>(), nullptr);
}

}  // namespace
