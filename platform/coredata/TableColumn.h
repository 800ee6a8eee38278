// The columns of a root entity's table, as the schema creates and checks them and as the store
// reads them: one list, in one fixed order, so that the three never disagree.
#pragma once

#include "platform/coredata/NSManagedObjectModel.h"

#include <string>
#include <vector>

namespace coredata {

// One column of a root entity's table, with the attribute that defines it.
struct TableColumn {
    std::string name;
    const NSAttributeDescription* attribute = nullptr;  // null for a to-one link
};

// Every column of the table of `root` after Z_PK, Z_ENT and Z_OPT: the stored attributes and
// to-one links of the root and of every entity below it, each column name once.
std::vector<TableColumn> tableColumns(const NSEntityDescription* root);

}  // namespace coredata
