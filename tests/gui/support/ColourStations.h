#pragma once

// Live TV stations on 127.0.0.1 that tell themselves apart by colour: "/<n>.y4m" is station n,
// raw YUV4MPEG2 pictures sent at 25 a second for as long as the client reads, joined at the
// live edge. The top half of a picture is the station's own flat colour with a white bar that
// crosses it once a second (the picture moves), the bottom half grey. Raw pictures cost libvlc
// no decoding to speak of, so the tests measure the player, not the decoder. "/dead/..."
// answers 404: a station that fails. Every connection has a thread of its own; all of them
// end (bounded) when the server goes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../../os/support/HttpTestServer.h"
#include "os/UniqueFd.h"

namespace guitest {

struct StationColour {
    int R, G, B;
};

class ColourStations {
public:
    static constexpr int Width = 160;
    static constexpr int Height = 96;
    static constexpr int Rate = 25;
    static constexpr StationColour Colours[] = {{220, 30, 30},  {30, 200, 30},  {40, 40, 230},
                                                {230, 220, 30}, {220, 40, 220}, {40, 210, 220}};
    static constexpr int Count = 6;

    ColourStations() {
        listener_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        int on = 1;
        ::setsockopt(listener_.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_.Get(), 16) != 0 ||
            ::getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~ColourStations() {
        stop_ = true;
        acceptor_.join();
        for (std::thread& t : connections_) t.join();
    }
    ColourStations(const ColourStations&) = delete;
    ColourStations& operator=(const ColourStations&) = delete;

    std::string Url(int station) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + std::to_string(station) + ".y4m";
    }
    std::string DeadUrl(int station) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/dead/" + std::to_string(station);
    }
    // How many times a station was opened.
    int Opened(int station) {
        std::lock_guard lock(mutex_);
        return station < int(opened_.size()) ? opened_[std::size_t(station)] : 0;
    }

private:
    void Accept() {
        while (!stop_) {
            pollfd p{listener_.Get(), POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            os::UniqueFd client(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!client.Valid()) continue;
            connections_.emplace_back([this, fd = client.Release()] { Serve(os::UniqueFd(fd)); });
        }
    }

    void Serve(os::UniqueFd client) {
        const std::string path = testsupport::HttpTestServer::ReadRequestPath(client.Get());
        int station = -1;
        if (path.size() > 5 && path.rfind("/dead", 0) != 0 && path.ends_with(".y4m"))
            station = std::atoi(path.c_str() + 1);
        if (station < 0 || station >= Count) {
            const std::string notFound = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            Send(client.Get(), notFound);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            if (opened_.size() <= std::size_t(station)) opened_.resize(std::size_t(station) + 1);
            ++opened_[std::size_t(station)];
        }
        std::string head = "HTTP/1.0 200 OK\r\nContent-Type: video/x-yuv4mpeg\r\n\r\n";
        head += "YUV4MPEG2 W" + std::to_string(Width) + " H" + std::to_string(Height) + " F" +
                std::to_string(Rate) + ":1 Ip A1:1 C420jpeg\n";
        if (!Send(client.Get(), head)) return;
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        // The live edge: every station's pictures count from the server's start.
        auto frame = std::int64_t((start - born_) / std::chrono::milliseconds(1000 / Rate));
        for (int sent = 0; !stop_; ++sent) {
            if (!Send(client.Get(), Frame(station, frame + sent))) return;
            std::this_thread::sleep_until(start +
                                          std::chrono::milliseconds(1000 / Rate) * (sent + 1));
        }
    }

    static std::string Frame(int station, std::int64_t index) {
        const StationColour c = Colours[station];
        const int y = 16 + (66 * c.R + 129 * c.G + 25 * c.B) / 256;
        const int u = 128 + (-38 * c.R - 74 * c.G + 112 * c.B) / 256;
        const int v = 128 + (112 * c.R - 94 * c.G - 18 * c.B) / 256;
        std::string frame = "FRAME\n";
        const int barX = int(index % Rate) * Width / Rate;
        for (int row = 0; row < Height; ++row)
            for (int x = 0; x < Width; ++x) {
                const bool top = row < Height / 2;
                const bool bar = top && x >= barX && x < barX + 8;
                frame += char(bar ? 235 : top ? y : 128);
            }
        // The bar is white: no colour under it.
        for (int plane : {u, v})
            for (int row = 0; row < Height / 2; ++row)
                for (int x = 0; x < Width / 2; ++x) {
                    const bool bar = x >= barX / 2 && x < barX / 2 + 4;
                    frame += char(row < Height / 4 && !bar ? plane : 128);
                }
        return frame;
    }

    static bool Send(int client, const std::string& data) {
        return ::send(client, data.data(), data.size(), MSG_NOSIGNAL) == ssize_t(data.size());
    }

    os::UniqueFd listener_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    const std::chrono::steady_clock::time_point born_ = std::chrono::steady_clock::now();
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // touched by the acceptor thread only until stop
    std::mutex mutex_;
    std::vector<int> opened_;
};

}  // namespace guitest
