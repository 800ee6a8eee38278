// The managed object context: its registered objects and their faulting, the pending inserts,
// updates and deletes, fetches and counts over its stores, object IDs, its queue and the merging of
// other contexts' saves. Saving is in NSManagedObjectContextSave.cpp.
#include "platform/coredata/NSManagedObjectContext.h"

#include "platform/coredata/NSException.h"
#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"

#include <algorithm>

namespace coredata {

// Gives the factory registered under a class name. makeObject calls it only when it is non-empty,
// and falls back to a plain NSManagedObject when it returns null.
std::function<NSManagedObjectPtr()> managedObjectFactory(const std::string& className);

// Mixes the store pointer, the root entity pointer and the primary key with the factor 31. Every
// key in this file is built with the root entity, so a record maps to one entry whichever entity
// of its hierarchy it is looked up by.
size_t NSManagedObjectContext::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.store);
    h = h * 31 + std::hash<const void*>()(k.root);
    return h * 31 + std::hash<int64_t>()(k.pk);
}

// Only a private-queue context owns a queue. Without one, performBlock and performBlockAndWait run
// the block at once on the caller's thread.
NSManagedObjectContext::NSManagedObjectContext(NSManagedObjectContextConcurrencyType type) : type_(type) {
    if (type == NSManagedObjectContextConcurrencyType::NSPrivateQueueConcurrencyType)
        queue_ = std::make_unique<DispatchQueue>("NSManagedObjectContext");
}

NSManagedObjectContext::~NSManagedObjectContext() {
    queue_.reset();  // runs what is still queued first
    // Runs after the queue is drained, so queued blocks still see the registered objects. Objects
    // still held elsewhere are left with a null context.
    detachAll();
}

void NSManagedObjectContext::setPersistentStoreCoordinator(std::shared_ptr<NSPersistentStoreCoordinator> coordinator) {
    coordinator_ = std::move(coordinator);
    // shared_from_this requires that this context is already owned by a shared_ptr. Passing null
    // only drops the coordinator; entityForName then finds nothing.
    if (coordinator_) coordinator_->addContext(shared_from_this());
}

const NSEntityDescription* NSManagedObjectContext::entityForName(std::string_view name) const {
    return coordinator_ ? coordinator_->managedObjectModel().entityNamed(name) : nullptr;
}

// Caches each entity's factory, including an empty one, so the class registry is consulted once
// per entity per context. withSlots sizes values_ and toOne_ to the entity's attribute and
// relationship counts, filled with empty values.
NSManagedObjectPtr NSManagedObjectContext::makeObject(const NSEntityDescription* entity, bool withSlots) {
    auto it = factories_.find(entity);
    if (it == factories_.end()) it = factories_.emplace(entity, managedObjectFactory(entity->managedObjectClassName())).first;
    NSManagedObjectPtr object;
    if (it->second) object = it->second();
    if (!object) object = std::make_shared<NSManagedObject>();
    object->entity_ = entity;
    object->context_ = this;
    if (withSlots) {
        object->values_.assign(entity->attributes().size(), AttributeValue());
        object->toOne_.assign(entity->relationships().size(), NSManagedObject::Ref{});
    }
    return object;
}

// Returns the object already registered for this record, or creates and registers one. The row's
// values are moved out, so the row must not be read again. fault is applied only to a newly
// created object; an existing one keeps its fault state.
NSManagedObjectPtr NSManagedObjectContext::registerRow(NSPersistentStore* store, NSPersistentStore::Row& row, bool fault,
                                                       bool refresh) {
    Key key{store, row.entity->rootEntity(), row.pk};
    auto apply = [&](NSManagedObject& o) {
        o.values_ = std::move(row.values);
        o.toOne_.resize(row.entity->relationships().size());
        // The row may carry fewer to-one entries than the entity has relationships. Missing
        // entries become pk 0, which is an empty Ref, and every pending pointer is cleared.
        for (size_t i = 0; i < o.toOne_.size(); ++i) o.toOne_[i] = {i < row.toOne.size() ? row.toOne[i] : 0, nullptr};
        o.opt_ = row.opt;
        o.loaded_ = true;
        o.stale_ = false;
    };
    auto [it, added] = registered_.try_emplace(key);
    if (!added) {
        NSManagedObject& o = *it->second;
        // An object that is inserted, updated or deleted keeps its own values, and the incoming
        // row is discarded. A row without values only marks a loaded object stale, and only when
        // refresh is asked for.
        if (!o.hasChanges()) {
            if (row.hasValues) apply(o);
            else if (refresh && o.loaded_) o.stale_ = true;  // read again on next use, as a fetch with values would
        }
        return it->second;
    }
    // Slots are needed only when the row brings no values; otherwise apply installs the row's
    // vectors.
    NSManagedObjectPtr object = makeObject(row.entity, !row.hasValues);
    object->store_ = store;
    object->pk_ = row.pk;
    object->opt_ = row.opt;
    object->fault_ = fault;
    if (row.hasValues) apply(*object);
    it->second = object;
    return object;
}

// A pk of 0 means "no target", as in an empty Ref. A null store is replaced by the store the
// coordinator assigns to the entity. A registered object is returned without reading the store.
// Otherwise one row is read and registered as a non-fault, and a missing record gives nullptr.
NSManagedObjectPtr NSManagedObjectContext::objectForPK(NSPersistentStore* store, const NSEntityDescription* entity, int64_t pk) {
    if (!pk || !coordinator_) return nullptr;
    if (!store) {
        auto s = coordinator_->storeForEntity(entity);
        store = s.get();
        if (!store) return nullptr;
    }
    Key key{store, entity->rootEntity(), pk};
    auto it = registered_.find(key);
    if (it != registered_.end()) return it->second;
    std::optional<NSPersistentStore::Row> row = store->row(entity, pk);
    if (!row) return nullptr;
    return registerRow(store, *row, false);
}

namespace {

// Values of a record read for an object that has none of its own pending.
void applyRow(const NSManagedObject& object, NSPersistentStore::Row& row, std::vector<AttributeValue>& values,
              std::vector<NSManagedObject::Ref>& toOne, int64_t& opt) {
    if (!row.hasValues || row.entity != &object.entity()) return;  // the record is not this object's any more
    values = std::move(row.values);
    // Copies only as many entries as both vectors hold, and drops pending links in favour of the
    // stored keys.
    for (size_t i = 0; i < row.toOne.size() && i < toOne.size(); ++i) toOne[i] = {row.toOne[i], nullptr};
    opt = row.opt;
}

// Faults read in one go when the first of them is used.
constexpr size_t kFaultBatchSize = NSPersistentStore::kRowsPerRead;

}  // namespace

// A const read that fills mutable fields; opt_ is written through target. An object with no store
// or pk (an unsaved insert) has nothing to read and is simply marked loaded.
void NSManagedObjectContext::loadValues(const NSManagedObject& object) const {
    object.stale_ = false;
    if (!object.store_ || !object.pk_) {
        object.loaded_ = true;
        return;
    }
    NSManagedObject& target = const_cast<NSManagedObject&>(object);
    if (object.batch_) {
        // An object fetched without its values: it and the unread ones fetched after it are read
        // together, as they are usually used in the order they were fetched.
        std::vector<NSManagedObjectPtr> group{target.shared_from_this()};
        const auto& members = object.batch_->members;
        // Only later members of the fetch join, up to kFaultBatchSize in all. Each must be alive,
        // in this context, unread or stale, in the same store and the same entity hierarchy.
        // Example: the first read of member 3 of a 10-fault batch also loads the qualifying
        // members 4 to 9.
        for (size_t i = object.batchIndex_ + 1; i < members.size() && group.size() < kFaultBatchSize; ++i) {
            NSManagedObjectPtr o = members[i].lock();
            if (o && o->context_ == this && (!o->loaded_ || o->stale_) && o->store_ == object.store_ && o->pk_ &&
                o->entity_->rootEntity() == object.entity_->rootEntity())
                group.push_back(std::move(o));
        }
        std::vector<int64_t> keys;
        for (const auto& o : group) keys.push_back(o->pk_);
        // The read goes through the root entity, so records of subentities in the group are found
        // by one query.
        std::vector<NSPersistentStore::Row> rows = object.store_->rows(object.entity_->rootEntity(), keys);
        for (auto& o : group) {
            o->loaded_ = true;
            o->stale_ = false;
            o->batch_.reset();
            // An object with pending changes counts as loaded but keeps its in-memory values.
            if (!o->changed_.empty()) continue;
            // Rows are matched to objects by pk, because the read need not return them in the
            // order of keys.
            for (auto& row : rows)
                if (row.pk == o->pk_) applyRow(*o, row, o->values_, o->toOne_, o->opt_);
        }
        return;  // a record that is gone leaves its object as it was
    }
    std::optional<NSPersistentStore::Row> row = object.store_->row(object.entity_, object.pk_);
    object.loaded_ = true;
    if (!row) return;  // the record is gone: keep what we had
    // Pending changes win over the store's values.
    if (!object.changed_.empty()) return;
    applyRow(object, *row, object.values_, object.toOne_, target.opt_);
}

namespace {

// Matches either the unsaved owner by pointer or the saved owner by pk. The pk != 0 test keeps an
// empty Ref from matching an owner whose pk is still 0.
bool refersTo(const NSManagedObject::Ref& ref, const NSManagedObject& target, int64_t targetPK) {
    return ref.pending == &target || (ref.pk != 0 && ref.pk == targetPK);
}

}  // namespace

// A to-many relationship has no slot of its own; its members are the objects whose inverse to-one
// points at the owner. There are two sources: saved rows in store order, then unsaved inserted or
// changed objects not yet listed. Without an inverse or a coordinator the result is empty.
std::vector<NSManagedObjectPtr> NSManagedObjectContext::toManyTargets(const NSManagedObject& owner,
                                                                      const NSRelationshipDescription& r) {
    std::vector<NSManagedObjectPtr> out;
    const NSRelationshipDescription* inv = r.inverseRelationship;
    if (!inv || !coordinator_) return out;
    auto pointsToOwner = [&](const NSManagedObject& o) {
        // The inverse is looked up by name in each object's own entity; -1 means that entity lacks
        // it.
        int i = o.entity_->relationshipIndex(inv->name);
        return i >= 0 && refersTo(o.toOne_[static_cast<size_t>(i)], owner, owner.pk_);
    };
    if (owner.pk_ && owner.store_) {
        for (auto& row : owner.store_->rowsReferencing(*inv, r.destinationEntity, owner.pk_)) {
            // Registering each row also refreshes registered objects that have no pending changes.
            NSManagedObjectPtr o = registerRow(owner.store_, row, false);
            if (o->deleted_) continue;
            if (!o->changed_.empty() && !pointsToOwner(*o)) continue;  // moved away, not saved yet
            out.push_back(std::move(o));
        }
    }
    auto consider = [&](NSManagedObject* o) {
        // Objects with nothing changed were already covered by the store rows above.
        if (o->deleted_ || o->changed_.empty() || !r.destinationEntity->isKindOfEntity(o->entity_)) return;
        if (!pointsToOwner(*o)) return;
        for (const auto& x : out)
            if (x.get() == o) return;
        out.push_back(o->shared_from_this());
    };
    for (auto& o : inserted_) consider(o.get());
    for (NSManagedObject* o : dirty_) consider(o);
    return out;
}

// Streams the requested key paths of the saved related records directly from the store, without
// registering objects. Only saved links are seen; unsaved links in this context are not. It does
// nothing and returns true for an unknown key, a foreign or unsaved owner, or a missing inverse.
bool NSManagedObjectContext::enumerateSetValues(const NSManagedObject& owner, std::string_view key,
                                                const std::vector<std::string>& keyPaths,
                                                const std::function<bool(const StoredValues&)>& each, NSError* error) {
    if (error) *error = NSError();
    const NSRelationshipDescription* r = owner.relationship(key, true);
    if (!r || owner.context_ != this || !owner.pk_ || !owner.store_) return true;
    const NSRelationshipDescription* inv = r->inverseRelationship;
    if (!inv || !coordinator_) return true;
    processMerges();
    return owner.store_->enumerateReferencing(*inv, r->destinationEntity, owner.pk_, keyPaths, each, error);
}

void NSManagedObjectContext::noteChanged(NSManagedObject* object) {
    // Inserted objects are tracked in inserted_, so only saved objects enter dirty_.
    if (object->state_ == NSManagedObject::State::saved) dirty_.insert(object);
}

bool NSManagedObjectContext::hasChanges() const {
    // dirty_ holds both updated and deleted saved objects.
    return !inserted_.empty() || !dirty_.empty();
}

std::vector<NSManagedObjectPtr> NSManagedObjectContext::insertedObjects() const {
    return inserted_;
}

std::vector<NSManagedObjectPtr> NSManagedObjectContext::updatedObjects() const {
    std::vector<NSManagedObjectPtr> out;
    for (NSManagedObject* o : dirty_)
        if (!o->deleted_) out.push_back(o->shared_from_this());
    return out;
}

std::vector<NSManagedObjectPtr> NSManagedObjectContext::deletedObjects() const {
    std::vector<NSManagedObjectPtr> out;
    for (NSManagedObject* o : dirty_)
        if (o->deleted_) out.push_back(o->shared_from_this());
    return out;
}

// An abstract or unknown entity gives nullptr. Default values are set from their text through
// setValue, which converts them to the attribute's type. changed_ is then cleared so defaults do
// not count as changes; the object still counts as inserted through state_.
NSManagedObjectPtr NSManagedObjectContext::insertNewObjectForEntityForName(std::string_view entityName) {
    processMerges();
    const NSEntityDescription* entity = entityForName(entityName);
    if (!entity || entity->isAbstract()) return nullptr;
    NSManagedObjectPtr object = makeObject(entity);
    object->state_ = NSManagedObject::State::inserted;
    // The number identifies the object in its temporary ID until the context is saved.
    object->temporaryNumber_ = nextTemporary_++;
    object->loaded_ = true;
    for (size_t i = 0; i < entity->attributes().size(); ++i) {
        const auto& a = entity->attributes()[i];
        if (a.defaultValueString) object->setValue(std::string(*a.defaultValueString), a.name);
    }
    object->changed_.clear();
    inserted_.push_back(object);
    return object;
}

// Null objects and objects of another context are ignored. A saved object is only marked here and
// stays registered. An inserted object leaves at once, and its context becomes null.
void NSManagedObjectContext::deleteObject(const NSManagedObjectPtr& object) {
    if (!object || object->context_ != this) return;
    processMerges();
    if (object->state_ == NSManagedObject::State::inserted) {
        // Never saved: it simply leaves the context, and unsaved links to it are dropped.
        auto it = std::find(inserted_.begin(), inserted_.end(), object);
        if (it == inserted_.end()) return;
        auto unlink = [&](NSManagedObject* o) {
            for (auto& ref : o->toOne_)
                if (ref.pending == object.get()) ref = NSManagedObject::Ref{};
        };
        for (auto& o : inserted_) unlink(o.get());
        for (NSManagedObject* o : dirty_) unlink(o);
        object->deleted_ = true;
        object->context_ = nullptr;
        inserted_.erase(it);
        return;
    }
    object->deleted_ = true;
    dirty_.insert(object.get());
}

// Registered objects include every dirty one, so clearing context_ on both lists reaches every
// object this context holds.
void NSManagedObjectContext::detachAll() {
    for (auto& [key, o] : registered_) o->context_ = nullptr;
    for (auto& o : inserted_) o->context_ = nullptr;
    registered_.clear();
    inserted_.clear();
    dirty_.clear();
}

void NSManagedObjectContext::reset() {
    detachAll();
    // Merges queued by other contexts are dropped too, under the lock that receiveChanges takes.
    std::lock_guard lock(mergeMutex_);
    pendingMerges_.clear();
    hasPendingMerges_ = false;
}

// Applies only to saved objects of this context. mergeChanges false discards pending changes,
// including a pending deletion. When no changes remain, the object is marked stale and reloads on
// its next read; with mergeChanges true and changes pending, nothing happens.
void NSManagedObjectContext::refreshObject(const NSManagedObjectPtr& object, bool mergeChanges) {
    if (!object || object->context_ != this || object->state_ != NSManagedObject::State::saved) return;
    if (!mergeChanges) {
        object->changed_.clear();
        object->deleted_ = false;
        dirty_.erase(object.get());
    }
    if (object->changed_.empty()) object->stale_ = true;
}

namespace {

// Compares two objects by sort descriptors in memory (used when results of several stores merge).
int compareBy(const NSManagedObject& a, const NSManagedObject& b, const std::vector<NSSortDescriptor>& sorts) {
    // The first descriptor that tells the objects apart decides, with the sign flipped for
    // descending order.
    for (const auto& s : sorts) {
        int c = s.compareObjects(a, b);
        if (c != 0) return s.ascending() ? c : -c;
    }
    return 0;
}

// Whether a fetch of `entity` asks for `o`: its entity, or one below it when subentities count.
bool isOfRequestedKind(const NSFetchRequest& request, const NSEntityDescription* entity, const NSManagedObject& o) {
    return request.includesSubentities() ? entity->isKindOfEntity(&o.entity()) : &o.entity() == entity;
}

}  // namespace

std::vector<NSManagedObjectPtr> NSManagedObjectContext::executeFetchRequest(const NSFetchRequest& request, NSError* error) {
    if (error) *error = NSError();
    processMerges();
    // entityForName returns null without a coordinator, so coordinator_ is set past the check
    // below.
    const NSEntityDescription* entity = entityForName(request.entityName());
    if (!entity) {
        if (error) {
            NSErrorUserInfo info;
            info.set("reason", "no entity named \"" + request.entityName() + "\" in the model");
            *error = NSError(NSCocoaErrorDomain, NSCoreDataError, info);
        }
        return {};
    }
    coordinator_->waitForPendingAdds();
    auto stores = coordinator_->storesForEntity(entity);
    bool deletedHere = false;
    for (NSManagedObject* o : dirty_) deletedHere = deletedHere || (o->deleted_ && isOfRequestedKind(request, entity, *o));
    // The store cannot apply offset and limit correctly when deleted rows here would take window
    // slots, or when several stores each return their own window. In those cases everything is
    // fetched and the window is cut below. Example: offset 2, limit 3, with one deleted-here
    // match: all rows come back, the deleted one is skipped, then 2 are skipped and 3 kept.
    bool inMemoryWindow = deletedHere || stores.size() > 1;
    uint64_t limit = inMemoryWindow ? 0 : request.fetchLimit();
    uint64_t offset = inMemoryWindow ? 0 : request.fetchOffset();
    if (inMemoryWindow && request.fetchOffset() > static_cast<uint64_t>(INT64_MAX)) return {};

    // A fetch for faults leaves the values in the store; objects this context already holds then
    // read theirs again when next used, as they would have been refreshed by a fetch with values.
    const bool refresh = request.includesPropertyValues() && request.returnsObjectsAsFaults();
    std::vector<NSManagedObjectPtr> out;
    for (auto& store : stores) {
        NSError storeError;
        auto rows = store->fetch(request, entity, limit, offset, &storeError);  // may throw NSException
        // A store error is recorded but the remaining stores are still fetched; the last error
        // wins.
        if (!storeError.domain().empty() && error) *error = storeError;
        std::shared_ptr<NSManagedObject::FaultBatch> batch;
        for (auto& row : rows) {
            NSManagedObjectPtr o = registerRow(store.get(), row, request.returnsObjectsAsFaults(), refresh);
            // Objects still to be read (unread faults or stale ones) join one batch per store in
            // fetch order, so the first read loads those after it. Deleted objects join the batch
            // but are left out of the results.
            if (!o->loaded_ || o->stale_) {
                if (!batch) batch = std::make_shared<NSManagedObject::FaultBatch>();
                o->batch_ = batch;
                o->batchIndex_ = batch->members.size();
                batch->members.push_back(o);
            }
            if (!o->deleted_) out.push_back(std::move(o));
        }
    }
    // With one store and no pending deletions, the store has already sorted and windowed the
    // results.
    if (!inMemoryWindow) return out;
    // Results from one store are already sorted; a stable sort is needed only to interleave
    // several stores and keeps each store's order among ties.
    if (stores.size() > 1 && !request.sortDescriptors().empty())
        std::stable_sort(out.begin(), out.end(), [&](const NSManagedObjectPtr& a, const NSManagedObjectPtr& b) {
            return compareBy(*a, *b, request.sortDescriptors()) < 0;
        });
    // Clamped so an offset past the end empties the results. Example: 10 results with offset 12
    // skip all 10.
    uint64_t skip = std::min<uint64_t>(request.fetchOffset(), out.size());
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(skip));
    if (request.fetchLimit() && out.size() > request.fetchLimit()) out.resize(request.fetchLimit());
    return out;
}

uint64_t NSManagedObjectContext::countForFetchRequest(const NSFetchRequest& request, NSError* error) {
    if (error) *error = NSError();
    processMerges();
    const NSEntityDescription* entity = entityForName(request.entityName());
    if (!entity) {
        // Unlike a fetch, an unknown entity here yields NSNotFound rather than zero.
        if (error) *error = NSError(NSCocoaErrorDomain, NSCoreDataError);
        return NSNotFound;
    }
    coordinator_->waitForPendingAdds();
    // Offset and limit are applied to the summed total below. Any store failure makes the whole
    // count NSNotFound.
    uint64_t total = 0;
    for (auto& store : coordinator_->storesForEntity(entity)) {
        NSError storeError;
        std::optional<uint64_t> n = store->count(request, entity, &storeError);  // may throw NSException
        if (!n) {
            if (error) *error = storeError;
            return NSNotFound;
        }
        total += *n;
    }
    // Saved records deleted in this context no longer count.
    for (NSManagedObject* o : dirty_)
        if (o->deleted_ && isOfRequestedKind(request, entity, *o) &&
            (!request.predicate() || request.predicate()->evaluateWithObject(*o)) && total > 0)
            --total;
    // Example: stores count 7 and 5, one deleted-here match leaves 11, offset 4 leaves 7, limit 5
    // gives 5.
    uint64_t offset = request.fetchOffset();
    total = offset >= total ? 0 : total - offset;
    if (request.fetchLimit() && total > request.fetchLimit()) total = request.fetchLimit();
    return total;
}

NSManagedObjectPtr NSManagedObjectContext::objectWithID(const NSManagedObjectID& objectID) {
    if (!objectID.entity_ || !coordinator_) return nullptr;
    processMerges();
    // Temporary IDs can only be resolved among this context's own inserted objects.
    if (objectID.isTemporaryID()) {
        for (auto& o : inserted_)
            if (o->temporaryNumber_ == objectID.temporaryNumber_ && o->entity_ == objectID.entity_) return o;
        return nullptr;
    }
    auto store = coordinator_->storeWithIdentifier(objectID.storeIdentifier_);
    if (!store) return nullptr;
    Key key{store.get(), objectID.entity_->rootEntity(), objectID.primaryKey_};
    auto it = registered_.find(key);
    if (it != registered_.end()) return it->second;
    // Builds an unread fault without checking the store, so the record may not exist;
    // existingObjectWithID reads it instead.
    NSManagedObjectPtr object = makeObject(objectID.entity_);
    object->store_ = store.get();
    object->pk_ = objectID.primaryKey_;
    object->fault_ = true;
    object->loaded_ = false;
    registered_.emplace(key, object);
    return object;
}

NSManagedObjectPtr NSManagedObjectContext::existingObjectWithID(const NSManagedObjectID& objectID, NSError* error) {
    if (error) *error = NSError();
    NSManagedObjectPtr object;
    if (objectID.entity_ && coordinator_) {
        processMerges();
        if (objectID.isTemporaryID()) {
            object = objectWithID(objectID);
        } else if (auto store = coordinator_->storeWithIdentifier(objectID.storeIdentifier_)) {
            // objectForPK reads the record when it is not registered. An object deleted in this
            // context counts as absent.
            object = objectForPK(store.get(), objectID.entity_, objectID.primaryKey_);
            if (object && object->deleted_) object = nullptr;
        }
    }
    // Covers every failure path, including an ID without an entity or a context without a
    // coordinator.
    if (!object && error) {
        NSErrorUserInfo info;
        info.set("NSAffectedObjectsErrorKey", objectID.URIRepresentation());
        info.set("NSLocalizedDescription", "The object does not exist.");
        *error = NSError(NSCocoaErrorDomain, NSManagedObjectReferentialIntegrityError, info);
    }
    return object;
}

void NSManagedObjectContext::performBlock(std::function<void()> block) {
    if (queue_) queue_->async(std::move(block));
    else block();
}

void NSManagedObjectContext::performBlockAndWait(const std::function<void()>& block) {
    if (queue_) queue_->sync(block);
    else block();
}

void NSManagedObjectContext::receiveChanges(std::vector<Key> changed) {
    // With automatic merging off, other contexts' saves are dropped, not queued. Keys may repeat
    // across saves.
    if (!autoMerge_) return;
    std::lock_guard lock(mergeMutex_);
    pendingMerges_.insert(pendingMerges_.end(), changed.begin(), changed.end());
    hasPendingMerges_ = true;
}

// The flag is checked first so that a context with nothing queued skips the lock. Keys are swapped
// out under the lock, and the marking then runs without holding it.
void NSManagedObjectContext::processMerges() const {
    if (!hasPendingMerges_) return;
    std::vector<Key> keys;
    {
        std::lock_guard lock(mergeMutex_);
        keys.swap(pendingMerges_);
        hasPendingMerges_ = false;
    }
    for (const Key& k : keys) {
        auto it = registered_.find(k);
        // Unregistered keys are ignored. Objects with pending changes or deletions keep their
        // state; the rest reload on their next read.
        if (it != registered_.end() && it->second->changed_.empty() && !it->second->deleted_) it->second->stale_ = true;
    }
}

}  // namespace coredata
