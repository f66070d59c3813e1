#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

struct _XDisplay;

#include <memory>
#include <string>

namespace guitest {

// What a test may ask of its server: the screen's size and depth, and the resolution it
// reports (0: Xvfb's own).
struct XvfbOptions {
    std::string Screen = "1280x1024x24";
    int Dpi = 0;
};

// A private X server for the tests of this program: `Xvfb :N -screen 0 1280x1024x24
// -nolisten tcp` (or the options' screen and resolution) on a display number nobody uses, started and waited for (at most ten
// seconds), with DISPLAY pointing at it while it lives. The destructor stops it and puts
// DISPLAY back. When the server cannot be started, Running() is false and Error() says why.
class Xvfb {
public:
    explicit Xvfb(XvfbOptions options = {});
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool Running() const { return pid_ > 0; }
    const std::string& Error() const { return error_; }
    const std::string& DisplayName() const { return displayName_; }

private:
    bool TryDisplay(int number);
    void Stop();

    struct DisplayCloser {
        void operator()(_XDisplay* display) const;
    };

    XvfbOptions options_;
    pid_t pid_ = -1;
    // Held open while the server runs: an X server resets itself whenever its last client
    // leaves, and a test connecting during that reset would be turned away.
    std::unique_ptr<_XDisplay, DisplayCloser> keepAlive_;
    std::string displayName_;
    std::string error_;
    bool hadDisplay_ = false;
    std::string previousDisplay_;
};

// Base fixture for GUI tests: one server per test suite. A test whose server could not be
// started fails at once with the reason instead of running.
class XvfbTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    static const Xvfb& Server() { return *server_; }
    // For a suite's own SetUpTestSuite: its server started with these options.
    static void StartServer(const XvfbOptions& options);

private:
    static std::unique_ptr<Xvfb> server_;
};

}  // namespace guitest
