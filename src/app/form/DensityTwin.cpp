/*
 * Names the double-density twin of a picture file, and says whether the current face scale calls
 * for such twins.
 */
#include "app/form/DensityTwin.h"

#include "skin/FaceBitmap.h"

namespace app {

std::string DensityTwinName(std::string_view name) {
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder, not an extension: "a.b/c" has no extension
    // and gives "a.b/c@2x".
    const std::size_t stemEnd =
        dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)
            ? name.size()
            : dot;
    return std::string(name.substr(0, stemEnd)) + "@2x" + std::string(name.substr(stemEnd));
}

bool WantsDensityTwins() { return skin::FaceScale() > 1.0; }

}  // namespace app
