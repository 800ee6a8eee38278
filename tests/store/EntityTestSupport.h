// Entity objects for arithmetic tests: inserted into an in-memory store through the store's own
// insert operation, with attribute values set by name as the host app writes them.
#pragma once

#include "store/DatastoreUtility.h"

#include "platform/foundation/NSNumber.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace storetest {

using Value = std::variant<double, int64_t, bool, std::string>;

class EntityFactory {
public:
    EntityFactory() : utility_(DatastoreUtility::initInMemoryStore(true)) {}

    template <class T>
    std::shared_ptr<T> make(const std::string& entity, std::initializer_list<std::pair<const char*, Value>> values = {}) {
        auto object = utility_->insertNewObjectWithEntityName(entity, [&](const coredata::NSManagedObjectPtr& o) {
            for (const auto& [key, value] : values) {
                if (auto d = std::get_if<double>(&value)) o->setNumber(key, foundation::NSNumber::withDouble(*d));
                else if (auto i = std::get_if<int64_t>(&value)) o->setNumber(key, foundation::NSNumber::withInteger(*i));
                else if (auto b = std::get_if<bool>(&value)) o->setNumber(key, foundation::NSNumber::withBool(*b));
                else o->setString(key, std::get<std::string>(value));
            }
        });
        return std::dynamic_pointer_cast<T>(object);
    }

    const std::shared_ptr<DatastoreUtility>& utility() const { return utility_; }
    // Saves what was made: the store then holds it, and the context has no changes left.
    bool save() {
        auto context = utility_->persistentContainer()->viewContext();
        return context->save() && !context->hasChanges();
    }

private:
    std::shared_ptr<DatastoreUtility> utility_;
};

}  // namespace storetest
