// A weigh-in of the host app (entity "JuskWeight"); a day's `weight` points at the one in force.
// Read-only here; belongs to the context that fetched it.
#pragma once

#include "platform/coredata/NSManagedObject.h"
#include "platform/foundation/NSNumber.h"

class JuskWeight : public coredata::NSManagedObject {
public:
    // Body weight in kilograms.
    foundation::NSNumber kg() const { return numberForKey("kg"); }
};
