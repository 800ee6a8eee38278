// The object-store layer in one include: model, container and store descriptions, contexts,
// managed objects, fetch requests, predicates and sort descriptors, errors and the exception.
#pragma once

#include "platform/coredata/NSError.h"
#include "platform/coredata/NSException.h"
#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/coredata/NSPersistentContainer.h"
#include "platform/coredata/NSPersistentStore.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "platform/coredata/NSPersistentStoreDescription.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/coredata/NSSortDescriptor.h"
#include "platform/coredata/NSThread.h"
