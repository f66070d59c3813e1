#include "os/HttpDownload.h"

#include "os/CurlLibrary.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>

namespace os {

namespace {

struct EasyDeleter {
    const CurlCalls* Curl;
    void operator()(CURL* curl) const { Curl->easy_cleanup(curl); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct MultiDeleter {
    const CurlCalls* Curl;
    void operator()(CURLM* multi) const { Curl->multi_cleanup(multi); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

// How often a waiting transfer looks whether it was cancelled.
constexpr int CancelCheckMs = 20;

// Runs the transfer of one handle to its end, or until it is cancelled. libcurl's own waits
// (connecting, a silent server) can last up to the timeouts, so the transfer is driven here in
// short waits instead of in one blocking call.
CURLcode Perform(const CurlCalls& curl, CURL* easy, const DownloadCancel* cancel) {
    if (cancel == nullptr) return curl.easy_perform(easy);
    MultiHandle multi(curl.multi_init(), MultiDeleter{&curl});
    if (!multi) return CURLE_OUT_OF_MEMORY;
    if (curl.multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (bool running = true; running && !cancel->Cancelled();) {
        int active = 0;
        if (curl.multi_perform(multi.get(), &active) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl.multi_info_read(multi.get(), &left))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                running = false;
            }
        if (running) curl.multi_poll(multi.get(), nullptr, 0, CancelCheckMs, nullptr);
    }
    curl.multi_remove_handle(multi.get(), easy);
    return result;
}

// Where libcurl puts the body: the caller's file, how much went in, how much may, and why
// writing stopped.
struct BodySink {
    AtomicFile& File;
    std::int64_t MaxBytes;
    long long Written = 0;
    std::string Error;
};

std::string OverLimit(std::int64_t maxBytes) {
    return "body over the limit of " + std::to_string(maxBytes) + " bytes";
}

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    // A body without an announced length (chunked, or ended by the close) is stopped here,
    // before the piece that would pass the limit is written.
    if (static_cast<long long>(size) * static_cast<long long>(count) >
        sink->MaxBytes - sink->Written) {
        sink->Error = OverLimit(sink->MaxBytes);
        return 0;
    }
    // Nothing may be thrown through libcurl; anything short of the full count makes it stop
    // with a write error instead.
    try {
        sink->File.Write(std::string_view(data, size * count));
    } catch (const std::exception& e) {
        sink->Error = e.what();
        return 0;
    }
    sink->Written += static_cast<long long>(size * count);
    return size * count;
}

DownloadResult Failure(std::string error) { return DownloadResult{false, std::move(error)}; }

// Why a download cannot even start, or "" when it may.
std::string Refusal(const std::string& address, const DownloadCancel* cancel) {
    if (address.empty()) return "no address to fetch";
    if (cancel != nullptr && cancel->Cancelled()) return "cancelled";
    return {};
}

DownloadResult Fetch(const std::string& address, AtomicFile& file, const HttpTimeouts& timeouts,
                     const DownloadCancel* cancel, std::int64_t maxBytes) {
    if (std::string refusal = Refusal(address, cancel); !refusal.empty()) return Failure(refusal);
    maxBytes = std::max<std::int64_t>(maxBytes, 0);
    std::string unavailable;
    const CurlCalls* api = Curl(unavailable);
    if (api == nullptr) return Failure(unavailable);
    EasyHandle curl(api->easy_init(), EasyDeleter{api});
    if (!curl) return Failure("libcurl could not make a handle");
    BodySink sink{file, maxBytes, 0, {}};

    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    api->easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    api->easy_setopt(c, CURLOPT_URL, address.c_str());
    api->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    api->easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    api->easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    api->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeouts.ConnectMs);
    api->easy_setopt(c, CURLOPT_TIMEOUT_MS, timeouts.TotalMs);
    // Timeouts must not come as signals: the program has other threads (libvlc's).
    api->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
    api->easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    // A body announced over the limit fails before any of it is read.
    api->easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));

    CURLcode code = Perform(*api, c, cancel);
    if (cancel != nullptr && cancel->Cancelled()) return Failure("cancelled");
    if (code == CURLE_FILESIZE_EXCEEDED) return Failure(OverLimit(maxBytes));
    if (code != CURLE_OK) {
        if (code == CURLE_WRITE_ERROR && !sink.Error.empty()) return Failure(sink.Error);
        return Failure(*errorText ? errorText : api->easy_strerror(code));
    }
    long status = 0;
    api->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return Failure("HTTP status " + std::to_string(status));
    // libcurl reports a body cut short of its announced length; this also covers a server
    // that announces a length and then closes early on a path libcurl does not check.
    curl_off_t announced = -1;
    api->easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced >= 0 && announced != sink.Written)
        return Failure("short body: " + std::to_string(sink.Written) + " of " +
                       std::to_string(announced) + " bytes");
    return DownloadResult{true, {}};
}

}  // namespace

DownloadResult DownloadInto(const std::string& address, AtomicFile& file,
                            const HttpTimeouts& timeouts, const DownloadCancel* cancel,
                            std::int64_t maxBytes) {
    try {
        return Fetch(address, file, timeouts, cancel, maxBytes);
    } catch (const std::bad_alloc&) {
        return Failure("out of memory");
    }
}

DownloadResult DownloadToFile(const std::string& address, const std::string& path,
                              const HttpTimeouts& timeouts, const DownloadCancel* cancel,
                              std::int64_t maxBytes) {
    if (std::string refusal = Refusal(address, cancel); !refusal.empty()) return Failure(refusal);
    try {
        AtomicFile file(path);
        DownloadResult result = Fetch(address, file, timeouts, cancel, maxBytes);
        if (result.Ok) file.Commit();
        return result;
    } catch (const std::system_error& e) {
        return Failure(e.what());
    } catch (const std::bad_alloc&) {
        return Failure("out of memory");
    }
}

}  // namespace os
