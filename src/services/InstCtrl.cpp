#include "services/InstCtrl.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/Forms.h"
#include "framework/PropertyTable.h"
#include "platform/WindowSystem.h"
#include "services/ProgramFile.h"

namespace services {

namespace {

std::uint8_t componentCount = 0;  // 8 bits, as the shared block's counters

std::string& NamespaceOverride() {
    static std::string prefix;
    return prefix;
}

}  // namespace

TOneInstance::CountGuard::CountGuard() { ++componentCount; }
TOneInstance::CountGuard::~CountGuard() { --componentCount; }

int TOneInstance::ComponentCount() { return componentCount; }

std::string TOneInstance::Namespace() {
    if (!NamespaceOverride().empty()) return NamespaceOverride();
    return "/telvaro-u" + std::to_string(::geteuid()) + ".";
}

void TOneInstance::SetNamespace(std::string prefix) { NamespaceOverride() = std::move(prefix); }

std::string TOneInstance::KeyOfThisProgram() {
    return Namespace() + BlockNameFor(ProgramFileSize().value_or(0));
}

std::string TOneInstance::BlockNameFor(std::uint64_t programFileSize) {
    // "%s::%d" of the class name and the low 32 bits of the size.
    char name[64];
    std::snprintf(name, sizeof name, "%s::%d", "TOneInstance",
                  static_cast<int>(static_cast<std::uint32_t>(programFileSize)));
    return name;
}

const framework::PropertyTable& TOneInstance::ClassProperties() {
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(framework::TComponent::ClassProperties());
        t.String("About", &TOneInstance::About, &TOneInstance::SetAbout,
                 "TOneInstance: one running copy per program file");
        t.Int("MaxNewInstances", &TOneInstance::MaxNewInstances, &TOneInstance::SetMaxNewInstances,
              std::nullopt);
        return t;
    }();
    return table;
}
const framework::PropertyTable& TOneInstance::Properties() const { return ClassProperties(); }

std::string TOneInstance::About() const {
    return "TOneInstance: one running copy per program file";
}

TOneInstance::TOneInstance(framework::TComponent* owner) : framework::TComponent(owner) {
    CheckOwner();
    // A program file we cannot find gives size 0: every such copy shares one name.
    blockName_ = BlockNameFor(ProgramFileSize().value_or(0));
    try {
        memory_ = SharedMemory::OpenOrCreate(Namespace() + blockName_);
    } catch (const ESharedMemoryError&) {
        // A name that someone else holds shut: we run unguarded rather than not at all.
        return;
    }
    if (!memory_->OwnedByCurrentUser()) {
        // Not ours to trust: another user put it under our name.
        memory_.reset();
        return;
    }
    try {
        if (memory_->TryLockOwner())
            BecomeFirstCopy();
        else
            CheckLaterCopy();
    } catch (const ESharedMemoryError&) {
        // A block we cannot size or map guards nothing; the program still starts.
        view_ = nullptr;
        owner_ = false;
        memory_.reset();
    }
}

void TOneInstance::CheckOwner() const {
    if (dynamic_cast<framework::TCustomForm*>(Owner()) == nullptr)
        throw framework::Exception("AOwner must be TForm or descendant");
    if (componentCount > 1)
        throw framework::Exception("Only one copy of TOneInstance can be used on one application");
}

void TOneInstance::BecomeFirstCopy() {
    // New, or left behind by a copy that died (nobody holds its lock): either way it is ours
    // now, and starts from zero.
    memory_->Resize(BlockSize);
    view_ = memory_->Map(BlockSize);
    owner_ = true;
    std::memset(view_, 0, BlockSize);

    // The hidden window other copies could find us by; it leaves every message to the
    // default processing.
    platform::CreateParams params;
    params.ClassName = "TOneInstanceListener";
    params.Background = platform::ColorNone;
    listener_ = platform::WindowSystem::Current().CreateWindow(params);

    auto listener = static_cast<std::uint32_t>(listener_);
    std::memcpy(view_ + ListenerWindowOffset, &listener, sizeof listener);
    view_[MaxNewInstancesOffset] = static_cast<std::uint8_t>(maxNewInstances_);
    view_[StartingCountOffset] = 0;
}

void TOneInstance::CheckLaterCopy() {
    // A first copy still making its block may not have sized it yet; its values are then
    // still the zeros it is about to write.
    std::uint8_t early[BlockSize] = {};
    std::uint8_t* block = early;
    if (memory_->FileSize() >= BlockSize) block = view_ = memory_->Map(BlockSize);

    maxNewInstances_ = static_cast<std::int8_t>(block[MaxNewInstancesOffset]);
    ++block[StartingCountOffset];
    if (static_cast<int>(block[StartingCountOffset]) > maxNewInstances_) {
        --block[StartingCountOffset];
        // At once: no shutdown code of ours may run in a copy that is not wanted.
        std::_Exit(0);
    }
}

std::int8_t TOneInstance::MaxNewInstances() const {
    return view_ != nullptr ? static_cast<std::int8_t>(view_[MaxNewInstancesOffset])
                            : maxNewInstances_;
}

void TOneInstance::SetMaxNewInstances(std::int8_t value) {
    maxNewInstances_ = value;
    if (view_ != nullptr) view_[MaxNewInstancesOffset] = static_cast<std::uint8_t>(value);
}

TOneInstance::~TOneInstance() {
    if (memory_) {
        memory_->Unmap();
        view_ = nullptr;
        // Unlike a system whose named memory goes with its last handle, our name stays until
        // it is removed: the first copy removes it as it ends.
        if (owner_) memory_->Unlink();
        memory_.reset();
    }
    if (listener_ != platform::NullWindow && platform::WindowSystem::HasCurrent() &&
        platform::WindowSystem::Current().IsWindow(listener_))
        platform::WindowSystem::Current().DestroyWindow(listener_);
}

}  // namespace services
