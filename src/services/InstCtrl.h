#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "framework/Component.h"
#include "platform/WindowTypes.h"
#include "services/SharedMemory.h"

namespace services {

// Keeps the program to one running copy per program file. The check runs in the constructor,
// while the main window is read from its description: the first copy publishes a 6-byte shared
// block and goes on; a later copy ends its process there and then, with exit code 0, showing
// nothing and telling nobody.
//
// The block lives in the user's own namespace and only its owner may open it, so another
// user's copy neither stops ours nor is stopped by it. The first copy holds a lock on the block
// that the kernel drops when that copy dies; a block whose lock nobody holds is one a crashed
// copy left behind, and the next copy takes it over instead of being locked out for good.
class TOneInstance : public framework::TComponent {
public:
    // Size of the shared block and where its fields lie.
    static constexpr std::size_t BlockSize = 6;
    static constexpr std::size_t ListenerWindowOffset = 0;   // 4 bytes, the first copy's window
    static constexpr std::size_t MaxNewInstancesOffset = 4;  // signed 8-bit
    static constexpr std::size_t StartingCountOffset = 5;    // unsigned 8-bit

    // Raises "AOwner must be TForm or descendant" for an owner that is not a form and "Only
    // one copy of TOneInstance can be used on one application" for a second one.
    explicit TOneInstance(framework::TComponent* owner);
    ~TOneInstance() override;
    TOneInstance(const TOneInstance&) = delete;
    TOneInstance& operator=(const TOneInstance&) = delete;

    std::string ClassName() const override { return "TOneInstance"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();

    std::string About() const;
    void SetAbout(const std::string&) {}  // read-only
    // At run time the shared block's field: what the description stores reaches the block.
    std::int8_t MaxNewInstances() const;
    void SetMaxNewInstances(std::int8_t value);

    // "TOneInstance::<size of the program file>".
    const std::string& BlockName() const { return blockName_; }
    static std::string BlockNameFor(std::uint64_t programFileSize);
    // True in the copy that published the block.
    bool FirstCopy() const { return owner_; }
    platform::WindowHandle ListenerWindow() const { return listener_; }
    // The shared block as this copy sees it; null when there is none.
    const std::uint8_t* Block() const { return view_; }

    // The namespace the block's name is put in: "/telvaro-u<uid>." unless replaced. Tests run
    // their copies in a namespace of their own, away from a program the user has running.
    static std::string Namespace();
    static void SetNamespace(std::string prefix);

    // The namespace and block name this program's copies share: what a channel between them is
    // named after (InstanceChannel.h).
    static std::string KeyOfThisProgram();

    // Components that exist in this process.
    static int ComponentCount();

private:
    // The process-wide count, taken first and given back on every way out of construction.
    struct CountGuard {
        CountGuard();
        ~CountGuard();
        CountGuard(const CountGuard&) = delete;
        CountGuard& operator=(const CountGuard&) = delete;
    };

    void CheckOwner() const;
    void BecomeFirstCopy();
    void CheckLaterCopy();

    CountGuard count_;
    std::string blockName_;
    std::optional<SharedMemory> memory_;
    std::uint8_t* view_ = nullptr;
    platform::WindowHandle listener_ = platform::NullWindow;
    std::int8_t maxNewInstances_ = 0;
    bool owner_ = false;
};

}  // namespace services
