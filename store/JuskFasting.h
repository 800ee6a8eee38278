// One fast of the host app (entity "JuskFasting"): start and end with the GMT offsets (in hours) of
// their time zones, the goal in hours, its type and whether the fast, and the tracking of the
// feeding window after it, are over. Read-only here; belongs to the context that fetched it.
#pragma once

#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNumber.h"

#include <optional>
#include <string>

class JuskFasting : public coredata::NSManagedObject {
public:
    static coredata::NSFetchRequest fetchRequest() { return coredata::NSFetchRequest("JuskFasting"); }

    std::optional<foundation::NSDate> startDate() const { return dateForKey("startDate"); }
    foundation::NSNumber startDateOffset() const { return numberForKey("startDateOffset"); }
    std::optional<foundation::NSDate> endDate() const { return dateForKey("endDate"); }
    foundation::NSNumber endDateOffset() const { return numberForKey("endDateOffset"); }
    foundation::NSNumber fastGoal() const { return numberForKey("fastGoal"); }
    foundation::NSNumber fastType() const { return numberForKey("fastType"); }
    foundation::NSNumber isFastEnded() const { return numberForKey("isFastEnded"); }
    foundation::NSNumber isFastTrackingEnded() const { return numberForKey("isFastTrackingEnded"); }
    foundation::NSNumber isRemoved() const { return numberForKey("isRemoved"); }
    std::optional<std::string> uuid() const { return stringForKey("uuid"); }
};
