// The host app's cache of food images (entity "FoodImageData", kept in the local store only).
// Nothing here reads it; the class exists so the entity's objects have their own type.
#pragma once

#include "platform/coredata/NSManagedObject.h"

class FoodImageData : public coredata::NSManagedObject {};
