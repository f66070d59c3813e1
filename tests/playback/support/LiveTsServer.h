#pragma once

// A live MPEG-TS station on 127.0.0.1: one short clip (TsPackets.h) sent round and round,
// paced by its own clock as a broadcaster's server sends it, its time stamps moved on at each
// pass so the stream runs on without a seam. Every path serves it; every request's time is
// noted. A connection can be made to fail the ways live stations do:
//
//   VideoStops          after a while the picture's packets stop (its clock goes on in
//                       packets of their own) while the sound goes on
//   TimestampsJumpBack  after the first pass the time stamps start again from the clip's
//                       beginning, once, and run on from there
//   SendingStops        after a while nothing more is sent; the connection stays open
//
// and the whole server can go down (connections refused) and come up again on its port.
// Every connection has a thread of its own; all of them end (bounded) when the server goes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../../os/support/HttpTestServer.h"
#include "TsPackets.h"
#include "os/UniqueFd.h"

namespace playbacktest {

class LiveTsServer {
public:
    using Clock = std::chrono::steady_clock;
    enum class Fault { None, VideoStops, TimestampsJumpBack, SendingStops };
    struct Behaviour {
        Fault What = Fault::None;
        // Of the stream's time on each faulty connection.
        int AfterMs = 0;
        // The first this many connections fail; the ones after them play.
        int FaultyConnections = INT_MAX;
    };

    explicit LiveTsServer(ts::Clip clip) : LiveTsServer(std::move(clip), Behaviour()) {}
    LiveTsServer(ts::Clip clip, Behaviour behaviour)
        : clip_(std::move(clip)), behaviour_(behaviour) {
        Listen(0);
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~LiveTsServer() {
        stop_ = true;
        acceptor_.join();
        for (std::thread& t : connections_) t.join();
    }
    LiveTsServer(const LiveTsServer&) = delete;
    LiveTsServer& operator=(const LiveTsServer&) = delete;

    std::string Url(const std::string& path = "/live.ts") const {
        return "http://127.0.0.1:" + std::to_string(port_.load()) + path;
    }
    // When each request came.
    std::vector<Clock::time_point> RequestTimes() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int Requests() const { return int(RequestTimes().size()); }
    // When a faulty connection sent its last picture (VideoStops), or its last byte
    // (SendingStops); the latest such moment.
    std::optional<Clock::time_point> FaultAt() const {
        std::lock_guard lock(mutex_);
        return faultAt_;
    }

    // Closes the port and ends every connection: the station is down. Returns once it is.
    void GoDown() { SetDown(true); }
    // Listens on the same port again.
    void ComeUp() { SetDown(false); }

private:
    void Listen(int port) {
        os::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        int on = 1;
        ::setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener.Get(), 8) != 0 ||
            ::getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(address.sin_port);
        listener_ = std::move(listener);
    }

    // The acceptor alone touches the listener; this waits until it has done what was asked.
    void SetDown(bool down) {
        wantDown_ = down;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (isDown_ != down && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    void Accept() {
        while (!stop_) {
            if (wantDown_ != isDown_) {
                if (wantDown_) {
                    listener_.Reset();
                    ++generation_;  // the open connections end
                } else {
                    Listen(port_);
                }
                isDown_ = bool(wantDown_);
            }
            if (isDown_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            pollfd p{listener_.Get(), POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            os::UniqueFd client(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!client.Valid()) continue;
            int index = 0;
            {
                std::lock_guard lock(mutex_);
                index = int(requests_.size());
                requests_.push_back(Clock::now());
            }
            connections_.emplace_back(
                [this, index, generation = generation_.load(), fd = client.Release()] {
                    Serve(os::UniqueFd(fd), index, generation);
                });
        }
    }

    bool Ended(unsigned generation) const { return stop_ || generation_ != generation; }

    void Serve(os::UniqueFd client, int index, unsigned generation) {
        testsupport::HttpTestServer::ReadRequestHead(client.Get());
        const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: video/mp2t\r\n\r\n";
        if (!Send(client.Get(), reinterpret_cast<const std::uint8_t*>(head.data()), head.size()))
            return;
        const bool faulty = index < behaviour_.FaultyConnections;
        const Fault fault = faulty ? behaviour_.What : Fault::None;
        const auto start = Clock::now();
        std::int64_t streamTicks = 0;
        for (std::int64_t pass = 0; !Ended(generation); ++pass) {
            // One seam where the time stamps go back by a whole pass, then on without one.
            const std::int64_t shift =
                clip_.Period * (fault == Fault::TimestampsJumpBack && pass > 0 ? pass - 1 : pass);
            for (std::size_t i = 0; i < clip_.Packets() && !Ended(generation); ++i) {
                ts::Packet packet;
                std::memcpy(packet, clip_.PacketAt(i), ts::PacketSize);
                const auto pcr = ts::Pcr(packet);
                if (pcr) streamTicks = pass * clip_.Period + (*pcr - clip_.FirstPcr);
                const bool faultDue = streamTicks * 1000 / ts::TicksPerSecond >= behaviour_.AfterMs;
                if (fault == Fault::SendingStops && faultDue) {
                    NoteFault();
                    while (!Ended(generation))
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    return;
                }
                if (fault == Fault::VideoStops && faultDue && ts::Pid(packet) == clip_.VideoPid) {
                    if (!pcr) continue;
                    ts::KeepOnlyPcr(packet);
                    NoteFault(false);
                }
                ts::ShiftTime(packet, shift);
                if (pcr) {
                    const auto due = start + std::chrono::microseconds(streamTicks * 1'000'000 /
                                                                       ts::TicksPerSecond);
                    while (Clock::now() < due && !Ended(generation))
                        std::this_thread::sleep_for(std::min<Clock::duration>(
                            due - Clock::now(), std::chrono::milliseconds(20)));
                }
                if (!Send(client.Get(), packet, ts::PacketSize)) return;
                if (fault == Fault::VideoStops && !faultDue && ts::Pid(packet) == clip_.VideoPid)
                    NoteFault();
            }
        }
    }

    // `update` false: only the first time of this connection counts.
    void NoteFault(bool update = true) {
        std::lock_guard lock(mutex_);
        if (update || !faultAt_) faultAt_ = Clock::now();
    }

    static bool Send(int client, const std::uint8_t* data, std::size_t size) {
        return ::send(client, data, size, MSG_NOSIGNAL) == ssize_t(size);
    }

    ts::Clip clip_;
    Behaviour behaviour_;
    os::UniqueFd listener_;
    std::atomic<int> port_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> wantDown_{false};
    std::atomic<bool> isDown_{false};
    std::atomic<unsigned> generation_{0};
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // touched by the acceptor thread only until stop
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> requests_;
    std::optional<Clock::time_point> faultAt_;
};

}  // namespace playbacktest
