/*
 * Opens stores and keeps them in the order they were added. Looks up the store for an entity or an
 * identifier by scanning that list. Counts asynchronous adds still in flight so that callers can
 * wait for them, and forwards the records a save changed to the other registered contexts. One
 * non-recursive mutex guards the store list, the pending count and the context list, and a
 * condition variable wakes the waiters when the count drops.
 */
#include "platform/coredata/NSPersistentStoreCoordinator.h"

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSManagedObjectModel.h"

namespace coredata {

NSPersistentStoreCoordinator::NSPersistentStoreCoordinator(std::shared_ptr<const NSManagedObjectModel> model)
    : model_(std::move(model)) {}

std::shared_ptr<NSPersistentStore> NSPersistentStoreCoordinator::addPersistentStoreWithDescription(
    const NSPersistentStoreDescription& description, NSError* error) {
    // The error is cleared first, so a successful add leaves no earlier error behind. The open
    // runs outside the lock, so checking a slow file does not hold up lookups or other adds.
    if (error) *error = NSError();
    auto store = NSPersistentStore::open(model_, description, error);
    if (!store) return nullptr;
    std::lock_guard lock(mutex_);
    // Stores are appended in the order they were added. storeForEntity searches in that order, so
    // the first added store that holds an entity wins.
    stores_.push_back(store);
    return store;
}

std::vector<std::shared_ptr<NSPersistentStore>> NSPersistentStoreCoordinator::persistentStores() const {
    std::lock_guard lock(mutex_);
    return stores_;
}

void NSPersistentStoreCoordinator::beginPendingAdd() {
    std::lock_guard lock(mutex_);
    ++pending_;
}

void NSPersistentStoreCoordinator::endPendingAdd() {
    {
        std::lock_guard lock(mutex_);
        --pending_;
    }
    // The notification is sent after the lock is released. Waiters recheck the count under the
    // lock anyway.
    pendingDone_.notify_all();
}

void NSPersistentStoreCoordinator::waitForPendingAdds() const {
    std::unique_lock lock(mutex_);
    // The predicate keeps a waiter asleep through spurious wakeups and through notifications that
    // leave other adds still pending.
    pendingDone_.wait(lock, [this] { return pending_ <= 0; });
}

std::shared_ptr<NSPersistentStore> NSPersistentStoreCoordinator::storeForEntity(const NSEntityDescription* entity) const {
    std::lock_guard lock(mutex_);
    for (const auto& s : stores_)
        if (s->holdsEntity(entity)) return s;
    return nullptr;
}

std::vector<std::shared_ptr<NSPersistentStore>> NSPersistentStoreCoordinator::storesForEntity(const NSEntityDescription* entity) const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<NSPersistentStore>> out;
    for (const auto& s : stores_)
        if (s->holdsEntity(entity)) out.push_back(s);
    return out;
}

std::shared_ptr<NSPersistentStore> NSPersistentStoreCoordinator::storeWithIdentifier(const std::string& identifier) const {
    std::lock_guard lock(mutex_);
    for (const auto& s : stores_)
        if (s->identifier() == identifier) return s;
    return nullptr;
}

void NSPersistentStoreCoordinator::addContext(const std::shared_ptr<NSManagedObjectContext>& context) {
    std::lock_guard lock(mutex_);
    // Expired contexts are pruned on each add, so the list tracks live contexts. A context that
    // dies between adds is skipped by the lock() in didSave.
    std::erase_if(contexts_, [](const auto& w) { return w.expired(); });
    contexts_.push_back(context);
}

void NSPersistentStoreCoordinator::didSave(const NSManagedObjectContext* from, const std::vector<Change>& changes) {
    std::vector<std::shared_ptr<NSManagedObjectContext>> targets;
    std::vector<NSManagedObjectContext::Key> keys;
    {
        std::lock_guard lock(mutex_);
        for (const auto& w : contexts_)
            if (auto c = w.lock(); c && c.get() != from) targets.push_back(std::move(c));
        // Each change becomes one key per loaded store with a matching identifier, keyed by the
        // root entity because a subentity's rows share its root's table and primary keys. A change
        // whose store matches no loaded store yields no key.
        for (const auto& ch : changes)
            for (const auto& s : stores_)
                if (s->identifier() == ch.storeIdentifier) keys.push_back({s.get(), ch.entity->rootEntity(), ch.pk});
    }
    // Delivery happens after the mutex is released. The mutex is not recursive, so a context that
    // calls back into the coordinator from receiveChanges would otherwise deadlock.
    for (auto& c : targets) c->receiveChanges(keys);
}

}  // namespace coredata
