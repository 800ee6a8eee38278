/*
 * Lists a root entity's table columns by walking the root and its descendants, keeping
 * non-transient attributes and to-one links, each with its attribute or none.
 */
#include "platform/coredata/TableColumn.h"

#include <set>

namespace coredata {

std::vector<TableColumn> tableColumns(const NSEntityDescription* root) {
    std::vector<TableColumn> out;
    std::set<std::string> seen;
    for (const NSEntityDescription* e : root->selfAndDescendants()) {
        for (const auto& a : e->attributes())
            if (!a.transient && seen.insert(a.columnName).second) out.push_back({a.columnName, &a});
        for (const auto& r : e->relationships())
            if (!r.toMany && seen.insert(r.columnName).second) out.push_back({r.columnName, nullptr});
    }
    return out;
}

}  // namespace coredata
