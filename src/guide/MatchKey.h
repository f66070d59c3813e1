#pragma once

#include <string>
#include <string_view>

namespace guide {

// The form in which station names and a guide's channel names are compared: Latin letters
// without their accents and in lower case, runs of white space as one blank, none at either
// end. "ČT1  HD" and "ct1 hd" have the same key. Letters of other scripts stay as they are;
// malformed UTF-8 becomes U+FFFD.
std::string MatchKey(std::string_view utf8);

}  // namespace guide
