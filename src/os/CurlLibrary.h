#pragma once

// libcurl, opened the first time a download is made instead of at the program's start. Linked
// in, it would be loaded before main with everything it brings (TLS, Kerberos, LDAP, SSH: some
// thirty libraries), a few milliseconds of every start before the window can appear, while
// the first download comes later, on a worker thread. Thread-safe.

#include <curl/curl.h>

#include <string>

namespace os {

// The calls the program makes, with libcurl's own signatures.
struct CurlCalls {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
};

// The library's calls, opened and globally initialised once; nullptr when it cannot be opened
// or lacks a call, with the reason in `error`.
const CurlCalls* Curl(std::string& error);

}  // namespace os
