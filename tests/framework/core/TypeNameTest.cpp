#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tarn/framework/core/BasicConfig.h"
#include "tarn/framework/core/Encrypter.h"
#include "tarn/framework/core/TypeName.h"

namespace QV::Probe {
struct Inner {};
template <class A, class B>
struct Pair {};
}  // namespace QV::Probe

namespace Outer {
struct Plain {};
}

// Stored keys and object names carry the whole namespace path, including the framework's own
// outer namespace.
TEST(FullTypeName, KeepsEveryNamespace) {
    EXPECT_EQ(QV::FullTypeName<QV::BasicConfig>(), "QV.BasicConfig");
    EXPECT_EQ(QV::FullTypeName<QV::Encrypter>(), "QV.Encrypter");
    EXPECT_EQ(QV::FullTypeName<QV::Probe::Inner>(), "QV.Probe.Inner");
    EXPECT_EQ((QV::FullTypeName<QV::Probe::Pair<QV::Probe::Inner, Outer::Plain>>()),
              "QV.Probe.Pair<QV.Probe.Inner, Outer.Plain>");
    EXPECT_EQ(QV::FullTypeName<Outer::Plain>(), "Outer.Plain");
    EXPECT_EQ(QV::FullTypeName<int>(), "int");
}
