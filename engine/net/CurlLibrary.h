#pragma once
// libcurl, opened the first time a request is made rather than when the program starts: most runs
// (headless ones, offline play) make none, and libcurl brings two dozen shared libraries with it
// (TLS, Kerberos, LDAP, SSH, IDN), all of which the dynamic linker would load and relocate first.
#include <curl/curl.h>

#include <string>

namespace Engine::detail {

struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
    CURLcode (*easy_perform)(CURL* easy);
    void (*easy_cleanup)(CURL* easy);
    const char* (*easy_strerror)(CURLcode code);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_perform)(CURLM* multi, int* running);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* left);
    CURLMcode (*multi_cleanup)(CURLM* multi);
    const char* (*multi_strerror)(CURLMcode code);
};

// The library, opened and initialised once; null with `error` saying why when it cannot be.
const CurlLibrary* OpenCurl(std::string& error);
// The library once OpenCurl has succeeded (every transfer and transport made since holds that).
const CurlLibrary& Curl();

}  // namespace Engine::detail
