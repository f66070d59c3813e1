#pragma once

#include <cstdint>
#include <string>

#include "platform/Geometry.h"
#include "platform/Messages.h"

// What a message carries in its parameters when that is more than a number, declared once per
// message; and the one pair of helpers through which a pointer becomes a parameter and a
// parameter becomes a pointer again. Layers above declare their own messages' payloads the
// same way, through the same pair.
namespace platform {

class Canvas;

// The data of a WM_COPYDATA message: a tag, a size and the bytes.
struct CopyDataStruct {
    std::uintptr_t DwData = 0;
    std::uint32_t CbData = 0;
    const void* LpData = nullptr;
};

// --- the pair ----------------------------------------------------------------------------------

// A pointer as a message parameter (or result).
template <typename Param = LPARAM, typename T>
Param PointerParam(T* pointer) {
    static_assert(sizeof(Param) == sizeof(void*), "a parameter must hold a pointer");
    return reinterpret_cast<Param>(pointer);
}

// The pointer a parameter carries, typed as the message declares it; null for 0.
template <typename T, typename Param>
T* ParamPointer(Param value) {
    static_assert(sizeof(Param) == sizeof(void*), "a parameter must hold a pointer");
    return reinterpret_cast<T*>(value);
}

// --- the platform's messages ------------------------------------------------------------------

// Pointee types of the parameters of message Msg; a message not listed carries numbers only.
template <UINT Msg>
struct MessagePayload {};

template <>
struct MessagePayload<WM_SETTEXT> {
    using LParam = const std::string;  // the new text
};
template <>
struct MessagePayload<WM_GETTEXT> {
    using LParam = std::string;  // receives the text
};
template <>
struct MessagePayload<WM_NCCALCSIZE> {
    using LParam = Rect;  // in: the window rectangle; out: the client area
};
template <>
struct MessagePayload<WM_ERASEBKGND> {
    using WParam = Canvas;  // where to erase
};
template <>
struct MessagePayload<WM_PAINT> {
    using WParam = Canvas;  // null: the screen; else paint onto this canvas instead
};
template <>
struct MessagePayload<WM_COPYDATA> {
    using LParam = const CopyDataStruct;
};

template <UINT Msg>
LPARAM MakeLParam(typename MessagePayload<Msg>::LParam* payload) {
    return PointerParam<LPARAM>(payload);
}
template <UINT Msg>
WPARAM MakeWParam(typename MessagePayload<Msg>::WParam* payload) {
    return PointerParam<WPARAM>(payload);
}
template <UINT Msg>
typename MessagePayload<Msg>::LParam* LParamPayload(LPARAM lp) {
    return ParamPointer<typename MessagePayload<Msg>::LParam>(lp);
}
template <UINT Msg>
typename MessagePayload<Msg>::WParam* WParamPayload(WPARAM wp) {
    return ParamPointer<typename MessagePayload<Msg>::WParam>(wp);
}

}  // namespace platform
