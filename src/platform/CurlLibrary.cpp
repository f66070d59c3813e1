/*
 * Loads libcurl at run time with dlopen instead of linking it, resolves the calls the program uses
 * into a CurlCalls table, and runs libcurl's global set-up. Curl() does the loading on its first
 * call under std::call_once and keeps the outcome in a function-local static. Every later call,
 * from any thread, gets the same table or the same error text without touching the library again.
 * A failure at any step leaves Ok false and records only the first reason.
 */
#include "platform/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {

namespace {

// The soname of libcurl 7 and 8: the ABI the program is built against.
constexpr const char* CurlSoname = "libcurl.so.4";

// The outcome of one load: Calls is usable only when Ok is true; otherwise Error says why.
struct Loaded {
    CurlCalls Calls;
    std::string Error;
    bool Ok = false;
};

template <typename Function>
bool Resolve(void* library, const char* name, Function& slot, std::string& error) {
    // The slot gets the symbol's address, or null when it is absent. An error already set is kept,
    // so only the first missing name is reported.
    slot = reinterpret_cast<Function>(dlsym(library, name));
    if (slot == nullptr && error.empty()) error = std::string(CurlSoname) + " lacks " + name;
    return slot != nullptr;
}

Loaded Open() {
    Loaded loaded;
    // Never closed: libcurl's global state lives as long as the program.
    void* library = dlopen(CurlSoname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        loaded.Error = why != nullptr ? why : std::string(CurlSoname) + " cannot be opened";
        return loaded;
    }
    CurlCalls& c = loaded.Calls;
    std::string& e = loaded.Error;
    // The && chain stops at the first missing symbol, so the later slots stay unresolved and the
    // error names that one symbol.
    bool all = Resolve(library, "curl_global_init", c.global_init, e) &&
               Resolve(library, "curl_easy_init", c.easy_init, e) &&
               Resolve(library, "curl_easy_cleanup", c.easy_cleanup, e) &&
               Resolve(library, "curl_easy_setopt", c.easy_setopt, e) &&
               Resolve(library, "curl_easy_getinfo", c.easy_getinfo, e) &&
               Resolve(library, "curl_easy_perform", c.easy_perform, e) &&
               Resolve(library, "curl_easy_strerror", c.easy_strerror, e) &&
               Resolve(library, "curl_multi_init", c.multi_init, e) &&
               Resolve(library, "curl_multi_cleanup", c.multi_cleanup, e) &&
               Resolve(library, "curl_multi_add_handle", c.multi_add_handle, e) &&
               Resolve(library, "curl_multi_remove_handle", c.multi_remove_handle, e) &&
               Resolve(library, "curl_multi_perform", c.multi_perform, e) &&
               Resolve(library, "curl_multi_info_read", c.multi_info_read, e) &&
               Resolve(library, "curl_multi_poll", c.multi_poll, e);
    if (!all) return loaded;
    // libcurl's global set-up is not thread-safe; it runs here, once, before the first handle.
    if (CURLcode code = c.global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        // easy_strerror is already resolved here, because global_init runs only after the whole
        // chain succeeded.
        loaded.Error = "libcurl could not be set up: " + std::string(c.easy_strerror(code));
        return loaded;
    }
    loaded.Ok = true;
    return loaded;
}

}  // namespace

const CurlCalls* Curl(std::string& error) {
    static std::once_flag once;
    static Loaded loaded;
    // Concurrent first callers wait for the one Open. A failed load is not tried again: each later
    // call reports the same error.
    std::call_once(once, [] { loaded = Open(); });
    if (!loaded.Ok) {
        error = loaded.Error;
        return nullptr;
    }
    return &loaded.Calls;
}

}  // namespace platform
