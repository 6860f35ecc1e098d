#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tarn/engine/core/Runtime.h"

using namespace Engine;

namespace {

// More service types than the runtime's table of recent lookups has room for, so that some share
// a place in it.
template <int N>
struct Numbered {
    int value = N;
};
constexpr int kTypes = 300;

template <int... N>
std::vector<void*> MakeAll(Runtime& rt, std::integer_sequence<int, N...>) {
    return {static_cast<void*>(&rt.Service<Numbered<N>>())...};
}
template <int... N>
std::vector<void*> FindAll(Runtime& rt, std::integer_sequence<int, N...>) {
    return {static_cast<void*>(rt.FindService<Numbered<N>>())...};
}
template <int... N>
bool ValuesRight(Runtime& rt, std::integer_sequence<int, N...>) {
    const std::vector<bool> right{(rt.Service<Numbered<N>>().value == N)...};
    return std::find(right.begin(), right.end(), false) == right.end();
}

std::vector<std::string>* g_ended = nullptr;

struct First {
    ~First() {
        if (g_ended) g_ended->push_back("first");
    }
};
struct Second;
// Made after First and before Second: when it ends, Second has ended already and First has not.
struct Middle {
    Runtime* rt = nullptr;
    ~Middle();
};
struct Second {
    ~Second() {
        if (g_ended) g_ended->push_back("second");
    }
};
Middle::~Middle() {
    if (!g_ended || !rt) return;
    g_ended->push_back(std::string("middle sees first: ") + (rt->FindService<First>() ? "yes" : "no") +
                       ", second: " + (rt->FindService<Second>() ? "yes" : "no"));
}

}  // namespace

TEST(Services, EveryTypeHasOneServicePerRuntimeHoweverManyTypesAreAsked) {
    const auto types = std::make_integer_sequence<int, kTypes>{};
    Runtime outer;
    const std::vector<void*> made = MakeAll(outer, types);
    EXPECT_EQ(std::set<void*>(made.begin(), made.end()).size(), static_cast<std::size_t>(kTypes));
    // Asked again in another order of recency, by both lookups: always the same one.
    EXPECT_EQ(FindAll(outer, types), made);
    EXPECT_EQ(MakeAll(outer, types), made);
    EXPECT_TRUE(ValuesRight(outer, types));
    {
        // A runtime inside another has its own, and ending it leaves the outer one's as they were.
        Runtime inner;
        EXPECT_EQ(inner.FindService<Numbered<7>>(), nullptr);
        EXPECT_NE(static_cast<void*>(&inner.Service<Numbered<7>>()), made[7]);
        EXPECT_EQ(static_cast<void*>(outer.FindService<Numbered<7>>()), made[7]);
    }
    EXPECT_EQ(FindAll(outer, types), made);
}

TEST(Services, AServiceThatEndsFindsOnlyThoseStillThere) {
    std::vector<std::string> ended;
    g_ended = &ended;
    {
        Runtime rt;
        rt.Service<First>();
        rt.Service<Middle>().rt = &rt;
        rt.Service<Second>();
        // Looked up once more, so that every one of them is among the recent lookups at the end.
        ASSERT_NE(rt.FindService<First>(), nullptr);
        ASSERT_NE(rt.FindService<Middle>(), nullptr);
        ASSERT_NE(rt.FindService<Second>(), nullptr);
    }
    g_ended = nullptr;
    EXPECT_EQ(ended, (std::vector<std::string>{"second", "middle sees first: yes, second: no", "first"}));
}
