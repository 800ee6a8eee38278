// The managed object context's saving: checking the required values, sorting the pending changes
// into one batch per store, writing each store's batch and taking in what it committed.
#include "platform/coredata/NSManagedObjectContext.h"

#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"

#include <algorithm>
#include <set>

namespace coredata {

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
            // Built in place, here and below: moving a finished column value in makes g++ 12
            // believe that the bytes alternative of its variant may be read uninitialised.
            if (!a.transient) cols.emplace_back(&a.columnName, NSPersistentStore::sqlValue(o.values_[slot]));
        } else {
            const auto& r = e->relationships()[slot - na];
            if (!r.toMany) cols.emplace_back(&r.columnName, linkValue(o.toOne_[slot - na]));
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

}  // namespace coredata
