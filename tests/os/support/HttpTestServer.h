#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for download tests: it serves the bodies it is given,
// answers 404 for anything else, and on request cuts a body short or never answers at all. It
// notes the path and the head of every request, for tests of what a client sends.
// It runs on a thread of its own and picks a free port, so tests can run side by side.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "os/UniqueFd.h"

namespace testsupport {

using os::UniqueFd;

class HttpTestServer {
public:
    enum class Mode {
        Serve,     // the status line, a Content-Length and the whole body
        Truncate,  // announces the whole body, sends half of it, then closes
        Hang,      // reads the request and never answers (the connection stays open)
        Stall,     // announces the whole body, sends half of it, then goes silent (stays open)
        NoLength,  // announces no length: the whole body, ended by the close
    };
    struct Route {
        int Status = 200;
        std::string Body;
        Mode How = Mode::Serve;
    };

    // Listens on a free port, or on `port` when one is given (the real program's built-in host);
    // throws when that port is taken.
    explicit HttpTestServer(int port = 0) {
        listener_ = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (listener_.Get() < 0) throw std::runtime_error("socket failed");
        int yes = 1;
        ::setsockopt(listener_.Get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address = Loopback(port);
        if (::bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_.Get(), 16) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        socklen_t length = sizeof address;
        ::getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        wakeRead_ = UniqueFd(pipeFds[0]);
        wakeWrite_ = UniqueFd(pipeFds[1]);
        thread_ = std::thread([this] { Run(); });
    }
    ~HttpTestServer() {
        char byte = 0;
        (void)!::write(wakeWrite_.Get(), &byte, 1);
        thread_.join();
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int Port() const { return port_; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    // `path` starts with "/".
    std::string Address(const std::string& path) const { return "http://" + Host() + path; }

    void Set(const std::string& path, Route route) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(route);
    }
    void Serve(const std::string& path, const std::string& body) { Set(path, Route{200, body}); }
    void Remove(const std::string& path) {
        std::lock_guard lock(mutex_);
        routes_.erase(path);
    }
    // The paths asked for so far, in order.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // The heads of the requests so far (request line and header lines), in the same order.
    std::vector<std::string> RequestHeads() const {
        std::lock_guard lock(mutex_);
        return heads_;
    }

    // The head of a request as the client sent it, up to the blank line. A client that sends
    // nothing for two seconds gets what came so far.
    static std::string ReadRequestHead(int fd) {
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, std::size_t(n));
        }
        return head;
    }
    // The path of a head's request line; empty when there is none.
    static std::string PathOf(const std::string& head) {
        std::size_t start = head.find(' ');
        std::size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
        if (end == std::string::npos) return {};
        return head.substr(start + 1, end - start - 1);
    }
    // The path of the request line; the rest of the head is read and dropped. A client that
    // sends nothing for two seconds gets an empty path (and a 404 here).
    static std::string ReadRequestPath(int fd) { return PathOf(ReadRequestHead(fd)); }
    // The value of a header of a request's head (its name in any case), without the blanks
    // around it; nullopt when the head has no such header.
    static std::optional<std::string> HeaderOf(const std::string& head, const std::string& name) {
        auto lower = [](std::string s) {
            for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        const std::string wanted = lower(name);
        std::size_t line = head.find("\r\n");
        while (line != std::string::npos && line + 2 < head.size()) {
            const std::size_t start = line + 2;
            const std::size_t end = std::min(head.find("\r\n", start), head.size());
            if (end == start) break;  // the blank line that ends the head
            const std::size_t colon = head.find(':', start);
            if (colon < end && lower(head.substr(start, colon - start)) == wanted) {
                std::size_t from = colon + 1, to = end;
                while (from < to && (head[from] == ' ' || head[from] == '\t')) ++from;
                while (to > from && (head[to - 1] == ' ' || head[to - 1] == '\t')) --to;
                return head.substr(from, to - from);
            }
            line = end < head.size() ? end : std::string::npos;
        }
        return std::nullopt;
    }

    // A port on 127.0.0.1 where nothing listens, so a connection is refused at once.
    static int UnusedPort() {
        UniqueFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address = Loopback(0);
        ::bind(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);  // closing the probe frees the port again
    }

private:
    static sockaddr_in Loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void Run() {
        std::vector<UniqueFd> hanging;  // answered never; closed when the server stops
        for (;;) {
            pollfd fds[2] = {{listener_.Get(), POLLIN, 0}, {wakeRead_.Get(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            UniqueFd client(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (client.Get() < 0) continue;
            std::string head = ReadRequestHead(client.Get());
            Route route = RouteFor(PathOf(head), head);
            if (route.How == Mode::Hang) {
                hanging.push_back(std::move(client));
                continue;
            }
            Answer(client.Get(), route);
            if (route.How == Mode::Stall) hanging.push_back(std::move(client));
        }
    }

    Route RouteFor(const std::string& path, const std::string& head) {
        std::lock_guard lock(mutex_);
        requests_.push_back(path);
        heads_.push_back(head);
        auto it = routes_.find(path);
        if (it != routes_.end()) return it->second;
        return Route{404, "<html><body>Not Found</body></html>"};
    }

    static void Answer(int fd, const Route& route) {
        std::string response =
            "HTTP/1.1 " + std::to_string(route.Status) + " " +
            (route.Status < 400 ? "OK" : "Error") + "\r\nContent-Type: text/plain\r\n" +
            (route.How == Mode::NoLength
                 ? std::string()
                 : "Content-Length: " + std::to_string(route.Body.size()) + "\r\n") +
            "Connection: close\r\n\r\n";
        bool whole = route.How == Mode::Serve || route.How == Mode::NoLength;
        response += whole ? route.Body : route.Body.substr(0, route.Body.size() / 2);
        std::size_t done = 0;
        while (done < response.size()) {
            ssize_t n = ::send(fd, response.data() + done, response.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += std::size_t(n);
        }
    }

    UniqueFd listener_, wakeRead_, wakeWrite_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::vector<std::string> requests_;
    std::vector<std::string> heads_;
    std::thread thread_;
};

}  // namespace testsupport
