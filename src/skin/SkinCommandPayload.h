#pragma once

#include "platform/MessagePayload.h"
#include "skin/CommonData.h"

namespace framework {
class TApplication;
}

// What each skin command carries in its lParam, or answers as a pointer, declared once; the
// parameters are packed and unpacked only through these helpers (and the platform's pair
// underneath them).
namespace skin {

struct BackgroundRequest;
class TsCommonData;
class TsSkinManager;

// Pointee types of a command's lParam (LParam) and of its pointer result (Result); a command
// not listed carries numbers only.
template <int Command>
struct SkinCommandPayload {};

template <>
struct SkinCommandPayload<cmdNewSkin> {
    using LParam = const TsSkinManager;  // the manager whose skin it is
};
template <>
struct SkinCommandPayload<cmdRemoveSkin> {
    using LParam = const TsSkinManager;
};
template <>
struct SkinCommandPayload<cmdRefresh> {
    using LParam = const TsSkinManager;
};
template <>
struct SkinCommandPayload<cmdPrepareRefresh> {
    using LParam = const TsSkinManager;
};
template <>
struct SkinCommandPayload<cmdMouseEnterActive> {
    using LParam = const TsSkinManager;  // the manager that tracks the control under the mouse
};
template <>
struct SkinCommandPayload<cmdMouseLeaveActive> {
    using LParam = const TsSkinManager;
};
template <>
struct SkinCommandPayload<cmdSetSection> {
    using LParam = const char;  // the new section's name
};
template <>
struct SkinCommandPayload<cmdGetSectionIndex> {
    using LParam = int;  // receives the section index
};
template <>
struct SkinCommandPayload<cmdBackgroundRequest> {
    using LParam = BackgroundRequest;  // filled in by the parent asked
};
template <>
struct SkinCommandPayload<cmdGetCommonData> {
    using Result = TsCommonData;
};
template <>
struct SkinCommandPayload<cmdGetApplication> {
    using Result = framework::TApplication;
};

template <int Command>
platform::LPARAM SkinCommandLParam(typename SkinCommandPayload<Command>::LParam* payload) {
    return platform::PointerParam<platform::LPARAM>(payload);
}
template <int Command>
typename SkinCommandPayload<Command>::LParam* SkinCommandLParamOf(platform::LPARAM lp) {
    return platform::ParamPointer<typename SkinCommandPayload<Command>::LParam>(lp);
}
template <int Command>
platform::LRESULT SkinCommandResult(typename SkinCommandPayload<Command>::Result* result) {
    return platform::PointerParam<platform::LRESULT>(result);
}
template <int Command>
typename SkinCommandPayload<Command>::Result* SkinCommandResultOf(platform::LRESULT result) {
    return platform::ParamPointer<typename SkinCommandPayload<Command>::Result>(result);
}

}  // namespace skin
