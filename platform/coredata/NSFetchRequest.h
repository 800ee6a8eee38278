// What to fetch: an entity (by name), an optional predicate, sort descriptors, a limit (0 = none),
// an offset (unsigned: an offset past the end, wrapped-around values included, gives nothing),
// whether objects come back as faults, whether property values are loaded with them, and whether
// the objects of the entities below the request's entity are included (they are unless told). With no
// sort descriptors objects come in store order (by Z_PK). A plain value; any thread.
#pragma once

#include "platform/coredata/NSPredicate.h"
#include "platform/coredata/NSSortDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace coredata {

class NSEntityDescription;

class NSFetchRequest {
public:
    NSFetchRequest() = default;
    explicit NSFetchRequest(std::string entityName) : entityName_(std::move(entityName)) {}
    static NSFetchRequest fetchRequestWithEntityName(std::string entityName) { return NSFetchRequest(std::move(entityName)); }

    const std::string& entityName() const { return entityName_; }
    void setEntityName(std::string name) { entityName_ = std::move(name); }
    // Setting an entity description sets the name too.
    void setEntity(const NSEntityDescription* entity);

    const std::optional<NSPredicate>& predicate() const { return predicate_; }
    void setPredicate(std::optional<NSPredicate> p) { predicate_ = std::move(p); }
    const std::vector<NSSortDescriptor>& sortDescriptors() const { return sortDescriptors_; }
    void setSortDescriptors(std::vector<NSSortDescriptor> s) { sortDescriptors_ = std::move(s); }
    uint64_t fetchLimit() const { return fetchLimit_; }
    void setFetchLimit(uint64_t n) { fetchLimit_ = n; }
    uint64_t fetchOffset() const { return fetchOffset_; }
    void setFetchOffset(uint64_t n) { fetchOffset_ = n; }
    bool returnsObjectsAsFaults() const { return returnsObjectsAsFaults_; }
    void setReturnsObjectsAsFaults(bool b) { returnsObjectsAsFaults_ = b; }
    bool includesPropertyValues() const { return includesPropertyValues_; }
    void setIncludesPropertyValues(bool b) { includesPropertyValues_ = b; }
    bool includesSubentities() const { return includesSubentities_; }
    void setIncludesSubentities(bool b) { includesSubentities_ = b; }

private:
    std::string entityName_;
    std::optional<NSPredicate> predicate_;
    std::vector<NSSortDescriptor> sortDescriptors_;
    uint64_t fetchLimit_ = 0;
    uint64_t fetchOffset_ = 0;
    bool returnsObjectsAsFaults_ = true;
    bool includesPropertyValues_ = true;
    bool includesSubentities_ = true;
};

}  // namespace coredata
