#pragma once

#include <string>

namespace framework {

class PropertyTable;

// The base of everything that has published properties: components, and the sub-objects they
// expose (fonts, glyphs, collections and their items). The form reader and writer reach an
// object only through its class-level property table, never through its C++ type.
class TPersistent {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    virtual ~TPersistent() = default;

    // The table of the object's class; a derived class's table extends its base's.
    virtual const PropertyTable& Properties() const;
    virtual std::string ClassName() const { return "TPersistent"; }

    // The empty table every class table starts from.
    static const PropertyTable& ClassProperties();
};

// Event handlers receive the object that raised the event.
using TObject = TPersistent;

}  // namespace framework
