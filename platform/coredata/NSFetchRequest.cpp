#include "platform/coredata/NSFetchRequest.h"

#include "platform/coredata/NSManagedObjectModel.h"

namespace coredata {

void NSFetchRequest::setEntity(const NSEntityDescription* entity) {
    if (entity) entityName_ = entity->name();
}

}  // namespace coredata
