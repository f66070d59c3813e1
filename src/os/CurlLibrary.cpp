#include "os/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace os {

namespace {

// The soname of libcurl 7 and 8: the ABI the program is built against.
constexpr const char* CurlSoname = "libcurl.so.4";

struct Loaded {
    CurlCalls Calls;
    std::string Error;
    bool Ok = false;
};

template <typename Function>
bool Resolve(void* library, const char* name, Function& slot, std::string& error) {
    slot = reinterpret_cast<Function>(dlsym(library, name));
    if (slot == nullptr) error = std::string(CurlSoname) + " lacks " + name;
    return slot != nullptr;
}

// The macro keeps each looked-up name equal to its member's.
#define TELVARO_CURL_CALL(name) Resolve(library, "curl_" #name, c.name, e)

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
    // Looked up in order; the first one missing is the one reported.
    bool all = TELVARO_CURL_CALL(global_init) && TELVARO_CURL_CALL(easy_init) &&
               TELVARO_CURL_CALL(easy_cleanup) && TELVARO_CURL_CALL(easy_setopt) &&
               TELVARO_CURL_CALL(easy_getinfo) && TELVARO_CURL_CALL(easy_perform) &&
               TELVARO_CURL_CALL(easy_strerror) && TELVARO_CURL_CALL(multi_init) &&
               TELVARO_CURL_CALL(multi_cleanup) && TELVARO_CURL_CALL(multi_add_handle) &&
               TELVARO_CURL_CALL(multi_remove_handle) && TELVARO_CURL_CALL(multi_perform) &&
               TELVARO_CURL_CALL(multi_info_read) && TELVARO_CURL_CALL(multi_poll);
    if (!all) return loaded;
    // libcurl's global set-up is not thread-safe; it runs here, once, before the first handle.
    if (CURLcode code = c.global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        loaded.Error = "libcurl could not be set up: " + std::string(c.easy_strerror(code));
        return loaded;
    }
    loaded.Ok = true;
    return loaded;
}

#undef TELVARO_CURL_CALL

}  // namespace

const CurlCalls* Curl(std::string& error) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = Open(); });
    if (!loaded.Ok) {
        error = loaded.Error;
        return nullptr;
    }
    return &loaded.Calls;
}

}  // namespace os
