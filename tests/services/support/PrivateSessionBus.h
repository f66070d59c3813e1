#pragma once

// A session bus of the test's own: a dbus-daemon started for it and ended with it, and dbus-send
// to talk to it. Every call is bounded in time.

#include <sys/types.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace servicetest {

class PrivateSessionBus {
public:
    PrivateSessionBus() {
        FILE* out = ::popen(
            "timeout 10 dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null",
            "r");
        if (!out) return;
        char line[512];
        if (std::fgets(line, sizeof line, out)) address_ = Trim(line);
        if (std::fgets(line, sizeof line, out)) pid_ = pid_t(std::atoi(line));
        ::pclose(out);
    }
    ~PrivateSessionBus() {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool Running() const { return pid_ > 0 && !address_.empty(); }
    const std::string& Address() const { return address_; }
    // "DBUS_SESSION_BUS_ADDRESS=..." for a child's environment.
    std::string Environment() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }

    // Runs dbus-send on this bus with `arguments`; its printed reply, or "" with ok false.
    std::string Send(const std::string& arguments, bool* ok = nullptr) const {
        const std::string command = "DBUS_SESSION_BUS_ADDRESS='" + address_ +
                                    "' timeout 10 dbus-send --session --print-reply " + arguments +
                                    " 2>&1";
        std::string reply;
        FILE* out = ::popen(command.c_str(), "r");
        char buffer[512];
        while (out && std::fgets(buffer, sizeof buffer, out)) reply += buffer;
        const int status = out ? ::pclose(out) : -1;
        if (ok) *ok = status == 0;
        return reply;
    }
    // A property of an object of a bus name, as dbus-send prints it.
    std::string Property(const std::string& name, const std::string& path,
                         const std::string& interface, const std::string& property) const {
        return Send("--dest=" + name + " " + path + " org.freedesktop.DBus.Properties.Get string:" +
                    interface + " string:" + property);
    }

private:
    static std::string Trim(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }
    std::string address_;
    pid_t pid_ = 0;
};

}  // namespace servicetest
