/*
 * Checks which source supplies the encryption key string: an override set in code beats the
 * environment variable, which beats the value stored on the config object, and a change of either
 * shows at the next read.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/BasicConfig.h"

namespace {

TEST(BasicConfig, KeyMaterialCanComeFromOutsideTheAsset) {
    Engine::Runtime rt;
    auto config = std::make_shared<QV::BasicConfig>();
    config->SetEncryptHashKey("from-the-asset-0123");
    QV::BasicConfig::SetInstance(config);
    unsetenv(QV::BasicConfig::EncryptHashKeyEnvironment);
    EXPECT_EQ(config->EncryptHashKey(), "from-the-asset-0123");

    setenv(QV::BasicConfig::EncryptHashKeyEnvironment, "from-the-environment", 1);
    EXPECT_EQ(config->EncryptHashKey(), "from-the-environment");
    setenv(QV::BasicConfig::EncryptHashKeyEnvironment, "", 1);  // empty: not set
    EXPECT_EQ(config->EncryptHashKey(), "from-the-asset-0123");

    setenv(QV::BasicConfig::EncryptHashKeyEnvironment, "from-the-environment", 1);
    QV::BasicConfig::OverrideEncryptHashKey("from-the-command-line");
    EXPECT_EQ(config->EncryptHashKey(), "from-the-command-line");
    QV::BasicConfig::OverrideEncryptHashKey(std::nullopt);
    // The environment belongs to the process, not to rt, so a value left here would reach later
    // tests.
    unsetenv(QV::BasicConfig::EncryptHashKeyEnvironment);
}

}  // namespace
