/*
 * Loads libcurl at run time and fills a table of function pointers, once per process. OpenCurl is
 * the checked way in and reports why loading failed; Curl() hands out the same table without a
 * check, so it may be used only after OpenCurl has succeeded.
 */
#include "tarn/engine/net/CurlLibrary.h"

#include <mutex>

#include "tarn/engine/core/SharedLibrary.h"

namespace Engine::detail {

namespace {

struct Opened {
    CurlLibrary library{};
    bool ok = false;
    std::string error;
};

const Opened& Open() {
    static Opened opened;
    static std::once_flag once;
    // Concurrent first callers wait here until one of them has finished, so none sees a
    // half-filled table and curl_global_init runs at most once.
    std::call_once(once, [] {
        SharedLibrary curl("libcurl.so.4", "libcurl");
        // Generic over the slot, since each function pointer in the table has its own type.
        auto find = [&](auto& slot, const char* name) { curl.Find(slot, name); };
        CurlLibrary& l = opened.library;
        find(l.global_init, "curl_global_init");
        find(l.easy_init, "curl_easy_init");
        find(l.easy_setopt, "curl_easy_setopt");
        find(l.easy_getinfo, "curl_easy_getinfo");
        find(l.easy_perform, "curl_easy_perform");
        find(l.easy_cleanup, "curl_easy_cleanup");
        find(l.easy_strerror, "curl_easy_strerror");
        find(l.slist_append, "curl_slist_append");
        find(l.slist_free_all, "curl_slist_free_all");
        find(l.multi_init, "curl_multi_init");
        find(l.multi_add_handle, "curl_multi_add_handle");
        find(l.multi_remove_handle, "curl_multi_remove_handle");
        find(l.multi_perform, "curl_multi_perform");
        find(l.multi_info_read, "curl_multi_info_read");
        find(l.multi_cleanup, "curl_multi_cleanup");
        find(l.multi_strerror, "curl_multi_strerror");
        // One check after all the lookups covers the library and its symbols; global_init must not
        // be called through the table before it.
        if (!curl.ok()) {
            opened.error = curl.error();
            return;
        }
        if (l.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            opened.error = "libcurl did not initialise";
            return;
        }
        opened.ok = true;
    });
    return opened;
}

}  // namespace

// The outcome is final: after a failure every later call returns null with the same error, without
// trying again.
const CurlLibrary* OpenCurl(std::string& error) {
    const Opened& o = Open();
    if (!o.ok) {
        error = o.error;
        return nullptr;
    }
    return &o.library;
}

const CurlLibrary& Curl() { return Open().library; }

}  // namespace Engine::detail
