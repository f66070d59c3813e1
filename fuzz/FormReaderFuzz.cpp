// Fuzz target for the form description reader: any text either reads or raises one of the
// framework's errors; nothing else may happen.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/ClassRegistry.h"
#include "framework/Component.h"
#include "framework/Exceptions.h"
#include "framework/FormReader.h"

namespace {

class TFuzzRoot : public framework::TComponent {
public:
    TFuzzRoot() : TComponent(nullptr) {}
    std::string ClassName() const override { return "TFuzzRoot"; }
};

class TFuzzItem : public framework::TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TFuzzItem"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static framework::ClassRegistry registry = [] {
        framework::ClassRegistry r;
        r.Register<TFuzzItem>("TFuzzItem");
        return r;
    }();
    TFuzzRoot root;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        framework::ReadComponentText(root, text, registry);
    } catch (const framework::Exception&) {}
    return 0;
}
