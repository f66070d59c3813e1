/*
 * Supplies TPersistent's one empty property table, built on first use and shared by every
 * instance.
 */
#include "framework/Persistent.h"

#include "framework/PropertyTable.h"

namespace framework {

const PropertyTable& TPersistent::ClassProperties() {
    static const PropertyTable table;
    return table;
}

const PropertyTable& TPersistent::Properties() const { return ClassProperties(); }

}  // namespace framework
