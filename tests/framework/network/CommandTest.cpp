/*
 * Checks how commands build their URL and JSON body and how they accept replacements, without
 * sending anything to a server. Most of it turns on timing: saved user data are read when the JSON
 * is asked for, not when the command is created. Tests therefore change the save data between two
 * RequestJson calls on one command and compare the results. The remaining checks pass blocks of
 * another command's type to the setters and look at what is left in the body.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tarn/framework/network/GateOpen.h"
#include "tarn/framework/network/NetworkManager.h"
#include "tarn/framework/network/NetworkRequest.h"
#include "tarn/framework/network/UserLogin.h"
#include "tarn/tests/framework/network/NetworkTestSupport.h"

using namespace QV::Network;

namespace {

// A command whose API path is set from outside.
class Named : public CommandBase {
public:
    // Borrows GateOpen's request body so that the command has one; the tests using it look at the
    // path.
    explicit Named(std::string api) {
        SetApiName(std::move(api));
        SetRequest(std::make_shared<GateOpen::RequestBody>());
    }
    void SetResponseBody(IDecodedData& data) override { SetResponseBase(data.Get<GateOpen::ResponseBody>()); }
};

// The using-declaration makes SetData callable from the test.
struct OpenBody : GateOpen::ResponseBody {
    using ResponseBodyBase::SetData;
};

TEST(Commands, UrlIsLowerCaseBaseApiNameAndSlash) {
    NetTest::Fixture fx;
    NetworkManager::SetBaseApiUrl("Https://Api.EXAMPLE.com/");
    NetworkRequest request(std::make_shared<Named>("Gate/Open"), nullptr);
    // Base address and API name are both lowered, and a closing slash is added to the joined text.
    EXPECT_EQ(request.Url(), "https://api.example.com/gate/open/");
    EXPECT_EQ(request.Exception()->ClientErrorType(), ClientErrorType::Unknown);  // no encoder: not sent
}

TEST(Commands, LoginSendsTheCredentialsSavedWhenItIsPrepared) {
    NetTest::Fixture fx;
    NetworkManager* manager = NetworkManager::Startup();
    auto login = std::make_shared<UserLogin>();
    // Cuts the JSON from "user" to its end, so the last brace closes the whole document and "user"
    // must be its final block. Nothing has been saved yet, hence the empty strings.
    EXPECT_EQ(login->RequestJson().substr(login->RequestJson().find("\"user\"")), R"("user":{"uid":"","pwd":""}})");

    manager->SaveData().SetUserId("u1");
    manager->SaveData().SetPassword("p1");
    nlohmann::ordered_json first = nlohmann::ordered_json::parse(login->RequestJson());
    manager->SaveData().SetUserId("u2");
    manager->SaveData().SetPassword("p2");
    // Same command object as before: a body cached at the first call would still show u1 and p1.
    nlohmann::ordered_json second = nlohmann::ordered_json::parse(login->RequestJson());
    EXPECT_EQ(first["user"].dump(), R"({"uid":"u1","pwd":"p1"})");
    EXPECT_EQ(second["user"].dump(), R"({"uid":"u2","pwd":"p2"})");

    // A ready user block may be given; the setters take only the command's own types.
    auto user = std::make_shared<UserLogin::UserData>();
    UserLogin::RequestBody body(user);
    EXPECT_EQ(body.User(), user.get());
    body.SetUser(std::make_shared<GateOpen::UserData>());
    // A block of another command's type leaves null behind, not the block that was set earlier.
    EXPECT_EQ(body.User(), nullptr);
    body.SetApi(std::make_shared<GateOpen::ApiData>());
    EXPECT_EQ(body.Api(), nullptr);
}

TEST(Commands, GateOpenBodyCarriesTheSavedUuidAndCanBeOverwrittenFromJson) {
    NetTest::Fixture fx;
    NetworkManager* manager = NetworkManager::Startup();
    auto gate = std::make_shared<GateOpen>();
    auto json = nlohmann::ordered_json::parse(gate->RequestJson());
    EXPECT_EQ(json["api"]["uuid"], manager->SaveData().UUID());
    EXPECT_EQ(json["api"]["cver"], Engine::Application::version());
    EXPECT_EQ(json["api"]["platform"], static_cast<int>(NetworkConfig::Platform()));

    gate->SetRequestJson(R"({"api":{"uuid":"given"}})");
    EXPECT_EQ(gate->Body().api->uuid, "given");
    // A number where text is expected is an error and is not converted to "5".
    EXPECT_THROW(gate->SetRequestJson(R"({"api":{"uuid":5}})"), std::invalid_argument);
}

TEST(Commands, ResponseDataOnlyFromTheReader) {
    OpenBody body;
    body.data.ep_res = "kept";
    body.SetData(std::make_shared<GateOpen::BasicData>());
    // The block passed in is not taken over: the old value stays and Data() still points at the
    // body's own member.
    EXPECT_EQ(body.data.EpRes(), "kept");
    EXPECT_EQ(body.Data(), &body.data);
}

}  // namespace
