#include "platform/HttpDownload.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace platform {

namespace {

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

// How often a waiting transfer looks whether it was cancelled.
constexpr int CancelCheckMs = 20;

// Runs the transfer of one handle to its end, or until it is cancelled. libcurl's own waits
// (connecting, a silent server) can last up to the timeouts, so the transfer is driven here in
// short waits instead of in one blocking call.
CURLcode Perform(CURL* easy, const DownloadCancel* cancel) {
    if (cancel == nullptr) return curl_easy_perform(easy);
    MultiHandle multi(curl_multi_init());
    if (!multi) return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (bool running = true; running && !cancel->Cancelled();) {
        int active = 0;
        if (curl_multi_perform(multi.get(), &active) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &left))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                running = false;
            }
        if (running) curl_multi_poll(multi.get(), nullptr, 0, CancelCheckMs, nullptr);
    }
    curl_multi_remove_handle(multi.get(), easy);
    return result;
}

// libcurl's global set-up is not thread-safe; it runs once, before the first handle.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string ErrnoText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// The body's landing place: a temporary file next to the target, removed unless it was
// renamed over the target.
class PartFile {
public:
    explicit PartFile(const std::string& target) : path_(target + ".part-XXXXXX") {
        fd_ = mkstemp(path_.data());
        created_ = fd_ >= 0;
        if (!created_) error_ = ErrnoText(path_, errno);
    }
    ~PartFile() {
        if (fd_ >= 0) close(fd_);
        if (created_ && !committed_) unlink(path_.c_str());
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool Opened() const { return fd_ >= 0; }
    const std::string& Error() const { return error_; }
    long long Written() const { return written_; }

    bool Write(const char* data, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = write(fd_, data + done, size - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                error_ = ErrnoText(path_, errno);
                return false;
            }
            done += std::size_t(n);
        }
        written_ += static_cast<long long>(size);
        return true;
    }

    bool CommitAs(const std::string& target) {
        // Keep the permissions of the file we replace; a new file gets the usual ones.
        if (struct stat st; stat(target.c_str(), &st) == 0)
            fchmod(fd_, st.st_mode & 07777);
        else
            fchmod(fd_, 0644);
        if (fsync(fd_) != 0) return Fail(path_);
        int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0) return Fail(path_);
        if (rename(path_.c_str(), target.c_str()) != 0) return Fail(target);
        committed_ = true;
        return true;
    }

private:
    bool Fail(const std::string& what) {
        error_ = ErrnoText(what, errno);
        return false;
    }

    std::string path_;
    int fd_ = -1;
    bool created_ = false;
    bool committed_ = false;
    long long written_ = 0;
    std::string error_;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* file = static_cast<PartFile*>(user);
    // Anything short of the full count makes libcurl stop with a write error.
    return file->Write(data, size * count) ? size * count : 0;
}

DownloadResult Failure(std::string error) {
    return DownloadResult{false, std::move(error)};
}

DownloadResult Fetch(const std::string& address, const std::string& path,
                     const HttpTimeouts& timeouts, const DownloadCancel* cancel) {
    if (address.empty()) return Failure("no address to fetch");
    if (cancel != nullptr && cancel->Cancelled()) return Failure("cancelled");
    InitialiseCurlOnce();
    EasyHandle curl(curl_easy_init());
    if (!curl) return Failure("libcurl could not make a handle");
    PartFile part(path);
    if (!part.Opened()) return Failure(part.Error());

    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeouts.ConnectMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeouts.TotalMs);
    // Timeouts must not come as signals: the program has other threads (libvlc's).
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &part);

    CURLcode code = Perform(c, cancel);
    if (cancel != nullptr && cancel->Cancelled()) return Failure("cancelled");
    if (code != CURLE_OK) {
        if (code == CURLE_WRITE_ERROR && !part.Error().empty()) return Failure(part.Error());
        return Failure(*errorText ? errorText : curl_easy_strerror(code));
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return Failure("HTTP status " + std::to_string(status));
    // libcurl reports a body cut short of its announced length; this also covers a server
    // that announces a length and then closes early on a path libcurl does not check.
    curl_off_t announced = -1;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced >= 0 && announced != part.Written())
        return Failure("short body: " + std::to_string(part.Written()) + " of " +
                       std::to_string(announced) + " bytes");
    if (!part.CommitAs(path)) return Failure(part.Error());
    return DownloadResult{true, {}};
}

}  // namespace

DownloadResult DownloadToFile(const std::string& address, const std::string& path,
                              const HttpTimeouts& timeouts, const DownloadCancel* cancel) {
    try {
        return Fetch(address, path, timeouts, cancel);
    } catch (const std::bad_alloc&) {
        return Failure("out of memory");
    }
}

}  // namespace platform
