#include "platform/coredata/NSManagedObjectContext.h"

#include "platform/coredata/NSException.h"
#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"

#include <algorithm>
#include <map>
#include <set>

namespace coredata {

std::function<NSManagedObjectPtr()> managedObjectFactory(const std::string& className);

size_t NSManagedObjectContext::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.store);
    h = h * 31 + std::hash<const void*>()(k.root);
    return h * 31 + std::hash<int64_t>()(k.pk);
}

NSManagedObjectContext::NSManagedObjectContext(NSManagedObjectContextConcurrencyType type) : type_(type) {
    if (type == NSManagedObjectContextConcurrencyType::NSPrivateQueueConcurrencyType)
        queue_ = std::make_unique<DispatchQueue>("NSManagedObjectContext");
}

NSManagedObjectContext::~NSManagedObjectContext() {
    queue_.reset();  // runs what is still queued first
    detachAll();
}

void NSManagedObjectContext::setPersistentStoreCoordinator(std::shared_ptr<NSPersistentStoreCoordinator> coordinator) {
    coordinator_ = std::move(coordinator);
    if (coordinator_) coordinator_->addContext(shared_from_this());
}

const NSEntityDescription* NSManagedObjectContext::entityForName(std::string_view name) const {
    return coordinator_ ? coordinator_->managedObjectModel().entityNamed(name) : nullptr;
}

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

NSManagedObjectPtr NSManagedObjectContext::registerRow(NSPersistentStore* store, NSPersistentStore::Row& row, bool fault,
                                                       bool refresh) {
    Key key{store, row.entity->rootEntity(), row.pk};
    auto apply = [&](NSManagedObject& o) {
        o.values_ = std::move(row.values);
        o.toOne_.resize(row.entity->relationships().size());
        for (size_t i = 0; i < o.toOne_.size(); ++i) o.toOne_[i] = {i < row.toOne.size() ? row.toOne[i] : 0, nullptr};
        o.opt_ = row.opt;
        o.loaded_ = true;
        o.stale_ = false;
    };
    auto [it, added] = registered_.try_emplace(key);
    if (!added) {
        NSManagedObject& o = *it->second;
        if (!o.hasChanges()) {
            if (row.hasValues) apply(o);
            else if (refresh && o.loaded_) o.stale_ = true;  // read again on next use, as a fetch with values would
        }
        return it->second;
    }
    NSManagedObjectPtr object = makeObject(row.entity, !row.hasValues);
    object->store_ = store;
    object->pk_ = row.pk;
    object->opt_ = row.opt;
    object->fault_ = fault;
    if (row.hasValues) apply(*object);
    it->second = object;
    return object;
}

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
    for (size_t i = 0; i < row.toOne.size() && i < toOne.size(); ++i) toOne[i] = {row.toOne[i], nullptr};
    opt = row.opt;
}

// Faults read in one go when the first of them is used.
constexpr size_t kFaultBatchSize = NSPersistentStore::kRowsPerRead;

}  // namespace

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
        for (size_t i = object.batchIndex_ + 1; i < members.size() && group.size() < kFaultBatchSize; ++i) {
            NSManagedObjectPtr o = members[i].lock();
            if (o && o->context_ == this && (!o->loaded_ || o->stale_) && o->store_ == object.store_ && o->pk_ &&
                o->entity_->rootEntity() == object.entity_->rootEntity())
                group.push_back(std::move(o));
        }
        std::vector<int64_t> keys;
        for (const auto& o : group) keys.push_back(o->pk_);
        std::vector<NSPersistentStore::Row> rows = object.store_->rows(object.entity_->rootEntity(), keys);
        for (auto& o : group) {
            o->loaded_ = true;
            o->stale_ = false;
            o->batch_.reset();
            if (!o->changed_.empty()) continue;
            for (auto& row : rows)
                if (row.pk == o->pk_) applyRow(*o, row, o->values_, o->toOne_, o->opt_);
        }
        return;  // a record that is gone leaves its object as it was
    }
    std::optional<NSPersistentStore::Row> row = object.store_->row(object.entity_, object.pk_);
    object.loaded_ = true;
    if (!row) return;  // the record is gone: keep what we had
    if (!object.changed_.empty()) return;
    applyRow(object, *row, object.values_, object.toOne_, target.opt_);
}

namespace {

bool refersTo(const NSManagedObject::Ref& ref, const NSManagedObject& target, int64_t targetPK) {
    return ref.pending == &target || (ref.pk != 0 && ref.pk == targetPK);
}

}  // namespace

std::vector<NSManagedObjectPtr> NSManagedObjectContext::toManyTargets(const NSManagedObject& owner,
                                                                      const NSRelationshipDescription& r) {
    std::vector<NSManagedObjectPtr> out;
    const NSRelationshipDescription* inv = r.inverseRelationship;
    if (!inv || !coordinator_) return out;
    auto pointsToOwner = [&](const NSManagedObject& o) {
        int i = o.entity_->relationshipIndex(inv->name);
        return i >= 0 && refersTo(o.toOne_[static_cast<size_t>(i)], owner, owner.pk_);
    };
    if (owner.pk_ && owner.store_) {
        for (auto& row : owner.store_->rowsReferencing(*inv, r.destinationEntity, owner.pk_)) {
            NSManagedObjectPtr o = registerRow(owner.store_, row, false);
            if (o->deleted_) continue;
            if (!o->changed_.empty() && !pointsToOwner(*o)) continue;  // moved away, not saved yet
            out.push_back(std::move(o));
        }
    }
    auto consider = [&](NSManagedObject* o) {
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

void NSManagedObjectContext::noteChanged(NSManagedObject* object) {
    if (object->state_ == NSManagedObject::State::saved) dirty_.insert(object);
}

bool NSManagedObjectContext::hasChanges() const {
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

NSManagedObjectPtr NSManagedObjectContext::insertNewObjectForEntityForName(std::string_view entityName) {
    processMerges();
    const NSEntityDescription* entity = entityForName(entityName);
    if (!entity || entity->isAbstract()) return nullptr;
    NSManagedObjectPtr object = makeObject(entity);
    object->state_ = NSManagedObject::State::inserted;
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

void NSManagedObjectContext::detachAll() {
    for (auto& [key, o] : registered_) o->context_ = nullptr;
    for (auto& o : inserted_) o->context_ = nullptr;
    registered_.clear();
    inserted_.clear();
    dirty_.clear();
}

void NSManagedObjectContext::reset() {
    detachAll();
    std::lock_guard lock(mergeMutex_);
    pendingMerges_.clear();
    hasPendingMerges_ = false;
}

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
        if (!storeError.domain().empty() && error) *error = storeError;
        std::shared_ptr<NSManagedObject::FaultBatch> batch;
        for (auto& row : rows) {
            NSManagedObjectPtr o = registerRow(store.get(), row, request.returnsObjectsAsFaults(), refresh);
            if (!o->loaded_ || o->stale_) {
                if (!batch) batch = std::make_shared<NSManagedObject::FaultBatch>();
                o->batch_ = batch;
                o->batchIndex_ = batch->members.size();
                batch->members.push_back(o);
            }
            if (!o->deleted_) out.push_back(std::move(o));
        }
    }
    if (!inMemoryWindow) return out;
    if (stores.size() > 1 && !request.sortDescriptors().empty())
        std::stable_sort(out.begin(), out.end(), [&](const NSManagedObjectPtr& a, const NSManagedObjectPtr& b) {
            return compareBy(*a, *b, request.sortDescriptors()) < 0;
        });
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
        if (error) *error = NSError(NSCocoaErrorDomain, NSCoreDataError);
        return NSNotFound;
    }
    coordinator_->waitForPendingAdds();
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
    uint64_t offset = request.fetchOffset();
    total = offset >= total ? 0 : total - offset;
    if (request.fetchLimit() && total > request.fetchLimit()) total = request.fetchLimit();
    return total;
}

// A required attribute (one the model does not mark optional) must hold a value when an object is
// written: the save fails with a validation error, naming the attribute, and nothing is written.
// Updated objects are checked in what changed; the rest of their values were valid when written.
bool NSManagedObjectContext::requiredValuesPresent(NSError* error) const {
    auto missing = [](const AttributeValue& v) {
        const auto* n = std::get_if<foundation::NSNumber>(&v);
        return std::holds_alternative<std::monostate>(v) || (n && n->kind() == foundation::NSNumber::Kind::absent);
    };
    auto check = [&](const NSManagedObject& o, size_t slot) {
        const auto& attributes = o.entity_->attributes();
        if (slot >= attributes.size() || slot >= o.values_.size()) return true;
        const NSAttributeDescription& a = attributes[slot];
        if (a.optional || a.transient || !missing(o.values_[slot])) return true;
        if (error) {
            NSErrorUserInfo info;
            info.set("NSLocalizedDescription", a.name + " is a required value.");
            info.set("NSValidationErrorKey", a.name);
            info.set("NSValidationErrorObject", o.entity_->name());
            *error = NSError(NSCocoaErrorDomain, NSValidationMissingMandatoryPropertyError, info);
        }
        return false;
    };
    for (const auto& o : inserted_)
        for (size_t i = 0; i < o->entity_->attributes().size(); ++i)
            if (!check(*o, i)) return false;
    for (const NSManagedObject* o : dirty_)
        if (!o->deleted_)
            for (size_t slot : o->changed_)
                if (!check(*o, slot)) return false;
    return true;
}

// What a save writes to one store, and the objects whose state follows once that store commits.
struct NSManagedObjectContext::SavePlan {
    NSPersistentStore::SaveBatch batch;
    std::vector<NSManagedObjectPtr> inserted;
    std::vector<NSManagedObject*> updated, deleted;
    // Filled once the store has committed: the records the coordinator tells other contexts about.
    std::vector<NSPersistentStoreCoordinator::Change> changes;
};

bool NSManagedObjectContext::save(NSError* error) {
    if (error) *error = NSError();
    processMerges();
    if (!hasChanges()) return true;
    if (!coordinator_) {
        if (error) *error = NSError(NSCocoaErrorDomain, NSPersistentStoreSaveError);
        return false;
    }
    if (!requiredValuesPresent(error)) return false;
    coordinator_->waitForPendingAdds();

    SavePlans plans;
    if (!planSave(plans, error)) return false;

    // Each store commits on its own: two SQLite files in write-ahead-log mode cannot share one
    // transaction. So what a store committed is settled at once, and a failure in a later store
    // leaves exactly its own changes pending: a retry saves those and never the committed rows again.
    std::vector<NSPersistentStoreCoordinator::Change> changes;
    bool saved = true;
    for (NSPersistentStore* store : saveOrder(plans)) {
        SavePlan& plan = plans[store];
        if (!store->save(plan.batch, error)) {
            saved = false;
            break;
        }
        registerSaved(store, plan);
        changes.insert(changes.end(), plan.changes.begin(), plan.changes.end());
    }
    // Objects that were only marked dirty without changes of their own are settled with the save.
    if (saved) {
        for (NSManagedObject* o : dirty_) settle(o);
        dirty_.clear();
    }
    if (!changes.empty() || saved) coordinator_->didSave(this, changes);
    return saved;
}

// Sorts the pending changes into one batch per store: an inserted object goes to the store that
// holds its entity (the save fails, writing nothing, when none does), an updated or deleted one to
// the store it was read from.
bool NSManagedObjectContext::planSave(SavePlans& plans, NSError* error) {
    InsertSlots insertSlot;
    for (auto& o : inserted_) {
        auto store = coordinator_->storeForEntity(o->entity_);
        if (!store) {
            if (error) {
                NSErrorUserInfo info;
                info.set("NSLocalizedDescription", "No persistent store holds the entity " + o->entity_->name() + ".");
                *error = NSError(NSCocoaErrorDomain, NSPersistentStoreSaveError, info);
            }
            return false;
        }
        SavePlan& plan = plans[store.get()];
        insertSlot[o.get()] = {store.get(), plan.batch.inserts.size()};
        plan.batch.inserts.push_back({o->entity_, {}, 0});
        plan.inserted.push_back(o);
    }
    for (auto& o : inserted_) {
        auto [store, index] = insertSlot[o.get()];
        plans[store].batch.inserts[index].columns = saveColumns(*o, store, true, insertSlot);
    }
    for (NSManagedObject* o : dirty_) {
        if (!o->store_) continue;
        SavePlan& plan = plans[o->store_];
        if (o->deleted_) {
            plan.batch.deletes.push_back({o->entity_, o->pk_});
            plan.deleted.push_back(o);
        } else if (!o->changed_.empty()) {
            plan.batch.updates.push_back({o->entity_, o->pk_, o->opt_, mergePolicy_ == NSErrorMergePolicy,
                                          saveColumns(*o, o->store_, false, insertSlot)});
            plan.updated.push_back(o);
        }
    }
    return true;
}

// The columns a save writes for an object in `store`: every column (`all`) or those that changed.
// A link to an object inserted by the same save into the same store names that insert, whose key
// the store assigns as it writes.
std::vector<NSPersistentStore::ColumnValue> NSManagedObjectContext::saveColumns(const NSManagedObject& o,
                                                                              NSPersistentStore* store, bool all,
                                                                              const InsertSlots& insertSlot) const {
    auto linkValue = [&](const NSManagedObject::Ref& ref) -> NSPersistentStore::SQLValue {
        if (ref.pending) {
            if (ref.pending->pk_) return ref.pending->pk_;
            auto it = insertSlot.find(ref.pending);
            if (it != insertSlot.end() && it->second.first == store) return NSPersistentStore::PendingInsert{it->second.second};
            return std::monostate{};
        }
        if (ref.pk) return ref.pk;
        return std::monostate{};
    };
    std::vector<NSPersistentStore::ColumnValue> cols;
    const NSEntityDescription* e = o.entity_;
    size_t na = e->attributes().size();
    auto add = [&](size_t slot) {
        if (slot < na) {
            const auto& a = e->attributes()[slot];
            // Built in place: moving a finished column value in makes g++ 12 believe that the
            // bytes alternative of its variant may be read uninitialised.
            if (!a.transient) cols.emplace_back(&a.columnName, NSPersistentStore::sqlValue(o.values_[slot]));
        } else {
            const auto& r = e->relationships()[slot - na];
            if (!r.toMany) cols.push_back({&r.columnName, linkValue(o.toOne_[slot - na])});
        }
    };
    if (all) {
        for (size_t s = 0; s < na + e->relationships().size(); ++s) add(s);
    } else {
        for (size_t s : o.changed_) add(s);
    }
    return cols;
}

// The stores a save writes to, in the coordinator's order, so which part lands first does not vary.
std::vector<NSPersistentStore*> NSManagedObjectContext::saveOrder(const SavePlans& plans) const {
    std::vector<NSPersistentStore*> order;
    for (const auto& store : coordinator_->persistentStores())
        if (plans.count(store.get())) order.push_back(store.get());
    for (const auto& [store, plan] : plans)
        if (std::find(order.begin(), order.end(), store) == order.end()) order.push_back(store);
    return order;
}

// Takes in what one store committed: inserted objects get their keys and join the registered ones,
// rows the store removed go, rows whose links it cleared are read again, and the committed objects
// are settled. The records changed are kept in the plan for the coordinator.
void NSManagedObjectContext::registerSaved(NSPersistentStore* store, SavePlan& plan) {
    for (size_t i = 0; i < plan.inserted.size(); ++i) {
        NSManagedObject* o = plan.inserted[i].get();
        o->pk_ = plan.batch.inserts[i].assignedPK;
        o->store_ = store;
        o->opt_ = 1;
    }
    for (NSManagedObject* o : plan.updated) ++o->opt_;
    for (const auto& [e, pk] : plan.batch.removed) {
        auto it = registered_.find(Key{store, e->rootEntity(), pk});
        if (it != registered_.end()) {
            it->second->deleted_ = true;
            it->second->context_ = nullptr;
            dirty_.erase(it->second.get());
            registered_.erase(it);
        }
        plan.changes.push_back({store->identifier(), e, pk});
    }
    for (const auto& [e, pk] : plan.batch.touched) {
        auto it = registered_.find(Key{store, e->rootEntity(), pk});
        if (it != registered_.end() && it->second->changed_.empty()) it->second->stale_ = true;
        plan.changes.push_back({store->identifier(), e, pk});
    }
    for (NSManagedObject* o : plan.updated) plan.changes.push_back({store->identifier(), o->entity_, o->pk_});
    for (const auto& o : plan.inserted) plan.changes.push_back({store->identifier(), o->entity_, o->pk_});

    // Settle what this store committed: links to saved objects become keys, changes are forgotten.
    std::set<NSManagedObject*> committed;
    for (const auto& o : plan.inserted) {
        o->state_ = NSManagedObject::State::saved;
        registered_[Key{o->store_, o->entity_->rootEntity(), o->pk_}] = o;
        committed.insert(o.get());
    }
    for (const auto& o : plan.inserted) settle(o.get());
    for (NSManagedObject* o : plan.updated) {
        settle(o);
        dirty_.erase(o);
    }
    for (NSManagedObject* o : plan.deleted) dirty_.erase(o);
    std::erase_if(inserted_, [&](const auto& p) { return committed.count(p.get()) > 0; });
}

// A committed object: its links to objects saved since become keys, and its changes are forgotten.
void NSManagedObjectContext::settle(NSManagedObject* o) {
    for (auto& ref : o->toOne_)
        if (ref.pending && ref.pending->pk_) ref = NSManagedObject::Ref{ref.pending->pk_, nullptr};
    o->changed_.clear();
}

NSManagedObjectPtr NSManagedObjectContext::objectWithID(const NSManagedObjectID& objectID) {
    if (!objectID.entity_ || !coordinator_) return nullptr;
    processMerges();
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
            object = objectForPK(store.get(), objectID.entity_, objectID.primaryKey_);
            if (object && object->deleted_) object = nullptr;
        }
    }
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
    if (!autoMerge_) return;
    std::lock_guard lock(mergeMutex_);
    pendingMerges_.insert(pendingMerges_.end(), changed.begin(), changed.end());
    hasPendingMerges_ = true;
}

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
        if (it != registered_.end() && it->second->changed_.empty() && !it->second->deleted_) it->second->stale_ = true;
    }
}

}  // namespace coredata
