// The browser's preference store: what the local storage entry holds and what a damaged one does.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <string>

#include "tarn/engine/platform/PreferenceStore.h"

using namespace Engine;

namespace {

// The stand-in for the page's local storage that the store uses outside a page.
EM_JS(void, test_storage_put, (const char* key, const char* value), {
    Module.tarnStorage = Module.tarnStorage || new Map();
    Module.tarnStorage.set(UTF8ToString(key), UTF8ToString(value));
});
EM_JS(int, test_storage_has, (const char* key), {
    return Module.tarnStorage && Module.tarnStorage.has(UTF8ToString(key)) ? 1 : 0;
});

TEST(PreferenceStoreWeb, BytesThatAreNotTextSurviveTheEntry) {
    const std::string bytes("\xff\xfe\0\x80 not UTF-8", 15);
    {
        PreferenceStore store("web-bytes");
        store.SetString(bytes, bytes);
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store("web-bytes");
    EXPECT_EQ(store.GetString(bytes), bytes);
}

TEST(PreferenceStoreWeb, DamagedEntryIsMovedAsideAndTheStoreStartsEmpty) {
    test_storage_put("tarn-prefs:web-damaged", "{not json");
    PreferenceStore store("web-damaged");
    EXPECT_TRUE(store.isPersistent());
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(test_storage_has("tarn-prefs:web-damaged.corrupt1"));
    store.SetString("a", "1");
    ASSERT_TRUE(store.Save());
    PreferenceStore again("web-damaged");
    EXPECT_EQ(again.GetString("a"), "1");
}

}  // namespace
