// A managed object: one record of the store, seen through a context. Attributes and relationships
// are reached by their model names; entity classes (`class JuskMeal : public NSManagedObject`)
// add typed getters on top of these accessors.
//
// Values are the platform's foundation types:
//   - numbers (Integer 16/32/64, Boolean, Double, Float, Decimal) as foundation::NSNumber, absent
//     when the store holds NULL; booleans come back as boolean numbers, Float attributes are kept
//     in single precision;
//   - String and URI attributes as std::optional<std::string>;
//   - UUID attributes as their 16 bytes (dataForKey), as the store keeps them, or their upper-case
//     text "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" (stringForKey); they are set from either;
//   - Date attributes as std::optional<foundation::NSDate> (seconds since 2001 in the store);
//   - Binary attributes as std::optional<NSData>;
//   - a to-one relationship as the related object (nullptr when none);
//   - a to-many relationship as the related objects (the platform's unordered set; here in store
//     order, then unsaved ones).
// A getter asked for a key the entity does not have logs one "[CoreData] NSUnknownKeyException"
// line and answers nothing; a setter with such a key changes nothing.
//
// Objects are owned by their context (shared pointers: a context keeps every object it registered
// until it is reset or destroyed; an object that outlives its context keeps its values but loses its
// relationships, and setting a relationship on it does nothing). Access an object only on its context's thread or queue.
//
// Entity classes: register the class under the entity's representedClassName once in the
// environment (the registry is the current environment's, foundation::Environment), before a
// context first fetches or inserts that entity (`NSManagedObject::registerClass<JuskMeal>("JuskMeal")`;
// a context looks each class up once); fetches and inserts then create that class. Unregistered
// classes are created as plain NSManagedObject.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNumber.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace coredata {

class NSEntityDescription;
class NSManagedObject;
class NSManagedObjectContext;
class NSPersistentStore;
struct NSAttributeDescription;
struct NSRelationshipDescription;

using NSData = std::vector<uint8_t>;
using NSManagedObjectPtr = std::shared_ptr<NSManagedObject>;

// One attribute value: nothing, a number, a text, a date or bytes.
using AttributeValue = std::variant<std::monostate, foundation::NSNumber, std::string, foundation::NSDate, NSData>;

// Identifies a record across contexts of one coordinator. Temporary (no primary key yet) for an
// inserted object until its context is saved.
class NSManagedObjectID {
public:
    NSManagedObjectID() = default;
    const NSEntityDescription* entity() const { return entity_; }
    bool isTemporaryID() const { return primaryKey_ == 0; }
    // The store's Z_PK of the record (0 while temporary).
    int64_t primaryKey() const { return primaryKey_; }
    // "x-coredata://<store UUID>/<Entity>/p<Z_PK>", or "x-coredata:///<Entity>/t<n>" while temporary.
    std::string URIRepresentation() const;
    std::string description() const { return URIRepresentation(); }
    bool operator==(const NSManagedObjectID& other) const;
    explicit operator bool() const { return entity_ != nullptr; }

private:
    friend class NSManagedObjectContext;
    friend class NSManagedObject;
    const NSEntityDescription* entity_ = nullptr;
    std::string storeIdentifier_;
    int64_t primaryKey_ = 0;
    int64_t temporaryNumber_ = 0;
};

class NSManagedObject : public std::enable_shared_from_this<NSManagedObject> {
public:
    NSManagedObject();
    virtual ~NSManagedObject();
    NSManagedObject(const NSManagedObject&) = delete;
    NSManagedObject& operator=(const NSManagedObject&) = delete;

    template <class T>
    static void registerClass(const std::string& className) {
        registerClassFactory(className, [] { return std::static_pointer_cast<NSManagedObject>(std::make_shared<T>()); });
    }
    static void registerClassFactory(const std::string& className, std::function<NSManagedObjectPtr()> factory);

    const NSEntityDescription& entity() const { return *entity_; }
    NSManagedObjectID objectID() const;
    // Null once the object was deleted and saved, or its context went away.
    NSManagedObjectContext* managedObjectContext() const { return context_; }

    // Fetched as a fault (returnsObjectsAsFaults) and not yet read; reading any value fires it.
    bool isFault() const { return fault_; }
    bool isInserted() const { return state_ == State::inserted; }
    bool isDeleted() const { return deleted_; }
    bool isUpdated() const { return !changed_.empty() && state_ == State::saved && !deleted_; }
    bool hasChanges() const { return isInserted() || isUpdated() || deleted_; }

    // Attributes.
    foundation::NSNumber numberForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;
    // The value of a text attribute where the object holds it, without a copy (a long text is read
    // once, not once per use): valid until the object's values change or are read again. Nothing
    // for an absent value, or for an attribute that holds no text.
    std::optional<std::string_view> textForKey(std::string_view key) const;
    std::optional<foundation::NSDate> dateForKey(std::string_view key) const;
    std::optional<NSData> dataForKey(std::string_view key) const;
    AttributeValue valueForKey(std::string_view key) const;

    // What a dotted key path through to-one relationships leads to ("food.name", "juskDay"): the
    // value of the attribute it ends in, or the object of the to-one relationship it ends in. An
    // empty link on the way gives an empty value. A key the model does not have, or a to-many
    // relationship, throws NSInvalidArgumentException, as predicates and sort descriptors expect.
    struct KeyPathValue {
        bool isObject = false;       // the path ends in a to-one relationship
        AttributeValue attribute;    // when it ends in an attribute (monostate when empty)
        NSManagedObjectPtr object;   // when it ends in a relationship (null when empty)
    };
    KeyPathValue valueForKeyPath(const std::string& path) const;

    void setNumber(std::string_view key, const foundation::NSNumber& value);
    void setString(std::string_view key, std::optional<std::string> value);
    void setDate(std::string_view key, std::optional<foundation::NSDate> value);
    void setData(std::string_view key, std::optional<NSData> value);
    // Stores the value converted to the attribute's type (a number for a string attribute becomes
    // its decimal text, a text for a number attribute is parsed; a mismatch that cannot be
    // converted stores nothing and returns false).
    bool setValue(const AttributeValue& value, std::string_view key);

    // Relationships. Setting one side keeps the inverse in step.
    NSManagedObjectPtr objectForKey(std::string_view key) const;
    template <class T>
    std::shared_ptr<T> objectForKey(std::string_view key) const {
        return std::dynamic_pointer_cast<T>(objectForKey(key));
    }
    std::vector<NSManagedObjectPtr> setForKey(std::string_view key) const;
    template <class T>
    std::vector<std::shared_ptr<T>> setForKey(std::string_view key) const {
        std::vector<std::shared_ptr<T>> out;
        for (auto& o : setForKey(key))
            if (auto t = std::dynamic_pointer_cast<T>(o)) out.push_back(std::move(t));
        return out;
    }
    void setObject(std::string_view key, const NSManagedObjectPtr& value);  // to-one
    void addObject(std::string_view key, const NSManagedObjectPtr& value);  // to-many
    void removeObject(std::string_view key, const NSManagedObjectPtr& value);  // to-many

    // "<JuskDay: 0x...> (entity: JuskDay; id: x-coredata://...)".
    std::string description() const;

    // Internal: a to-one slot holds the target's Z_PK, or an unsaved object of the same context.
    struct Ref {
        int64_t pk = 0;
        NSManagedObject* pending = nullptr;
        bool empty() const { return pk == 0 && pending == nullptr; }
    };
    // Internal: the faults that one fetch made, in its order.
    struct FaultBatch {
        std::vector<std::weak_ptr<NSManagedObject>> members;
    };

private:
    friend class NSManagedObjectContext;
    enum class State { inserted, saved };

    const NSAttributeDescription* attribute(std::string_view key) const;
    // The index of one of this object's entity's attributes.
    size_t slot(const NSAttributeDescription* a) const;
    const NSRelationshipDescription* relationship(std::string_view key, bool toMany) const;
    void fire() const;
    void setAttribute(size_t index, AttributeValue value);
    void setToOne(size_t index, NSManagedObject* target);
    void markChanged(size_t slot);

    const NSEntityDescription* entity_ = nullptr;
    NSManagedObjectContext* context_ = nullptr;
    NSPersistentStore* store_ = nullptr;  // null until saved (inserted objects)
    int64_t pk_ = 0;
    int64_t temporaryNumber_ = 0;
    int64_t opt_ = 0;
    State state_ = State::saved;
    mutable bool fault_ = false;
    mutable bool loaded_ = false;  // values present (a fetch without property values leaves them out)
    bool deleted_ = false;
    mutable bool stale_ = false;  // another context saved this record: reload on next read
    mutable std::vector<AttributeValue> values_;  // by attribute index
    mutable std::vector<Ref> toOne_;              // by relationship index (to-many slots unused)
    std::vector<size_t> changed_;                 // attribute i, or attributes().size() + relationship i
    std::shared_ptr<FaultBatch> batch_;           // while a fetched fault is unread
    size_t batchIndex_ = 0;
};

}  // namespace coredata
