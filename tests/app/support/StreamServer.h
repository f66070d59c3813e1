#pragma once

// A live stream server on 127.0.0.1 for the stall watchdog: it serves one clip under every
// path and counts the requests per path, so every time the program opens a station shows as a
// request here. "/stall..." sends the first half of the clip at once and then nothing more,
// holding the connection open; every other path sends the whole clip in 4 KiB pieces every
// 90 ms (45 KiB/s, faster than the test clips play) and closes. No length and no ranges: a
// live stream, read once from start to end. Every connection has a thread of its own, so a
// stream never holds up the next request; all of them end (bounded) when the server goes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../../os/support/HttpTestServer.h"
#include "os/UniqueFd.h"

namespace apptest {

class StreamServer {
public:
    explicit StreamServer(std::string clip) : clip_(std::move(clip)) {
        listener_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        int on = 1;
        ::setsockopt(listener_.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_.Get(), 8) != 0 ||
            ::getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~StreamServer() {
        stop_ = true;
        acceptor_.join();
        for (std::thread& t : connections_) t.join();
    }
    StreamServer(const StreamServer&) = delete;
    StreamServer& operator=(const StreamServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Requests(const std::string& path) {
        std::lock_guard lock(mutex_);
        return requests_[path];
    }

private:
    void Accept() {
        while (!stop_) {
            pollfd p{listener_.Get(), POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            os::UniqueFd client(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!client.Valid()) continue;
            connections_.emplace_back([this, fd = client.Release()] { Serve(os::UniqueFd(fd)); });
        }
    }

    void Serve(os::UniqueFd client) {
        std::string path = testsupport::HttpTestServer::ReadRequestPath(client.Get());
        {
            std::lock_guard lock(mutex_);
            ++requests_[path];
        }
        std::string head = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n";
        bool sent = Send(client.Get(), head.data(), head.size());
        bool stall = path.rfind("/stall", 0) == 0;
        std::size_t limit = stall ? clip_.size() / 2 : clip_.size();
        for (std::size_t at = 0; sent && at < limit && !stop_; at += 4096) {
            sent = Send(client.Get(), clip_.data() + at, std::min<std::size_t>(4096, limit - at));
            if (!stall) std::this_thread::sleep_for(std::chrono::milliseconds(90));
        }
        while (stall && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    static bool Send(int client, const char* data, std::size_t size) {
        return ::send(client, data, size, MSG_NOSIGNAL) == ssize_t(size);
    }

    std::string clip_;
    os::UniqueFd listener_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // touched by the acceptor thread only until stop
    std::mutex mutex_;
    std::map<std::string, int> requests_;
};

}  // namespace apptest
