#pragma once

#include "framework/IdentMap.h"

namespace framework {

// The colour names a form description may use for colour properties: the sixteen basic
// colours and their friends (0x00BBGGRR), clNone, clDefault and the system colours
// (0xFF000000 | index).
const IdentMap& ColorIdents();

}  // namespace framework
