#include "platform/coredata/NSManagedObject.h"

#include "platform/coredata/CoreDataLog.h"
#include "platform/coredata/NSException.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NSUUID.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace coredata {

namespace {

// The entity classes registered in an environment, by class name.
struct ClassRegistry {
    std::mutex mutex;
    std::map<std::string, std::function<NSManagedObjectPtr()>> factories;
};

std::shared_ptr<ClassRegistry> registry() {
    return foundation::Environment::current().instance<ClassRegistry>([] { return std::make_shared<ClassRegistry>(); });
}

}  // namespace

std::function<NSManagedObjectPtr()> managedObjectFactory(const std::string& className) {
    const auto classes = registry();
    std::lock_guard lock(classes->mutex);
    auto it = classes->factories.find(className);
    return it == classes->factories.end() ? nullptr : it->second;
}

void NSManagedObject::registerClassFactory(const std::string& className, std::function<NSManagedObjectPtr()> factory) {
    const auto classes = registry();
    std::lock_guard lock(classes->mutex);
    classes->factories[className] = std::move(factory);
}

std::string NSManagedObjectID::URIRepresentation() const {
    std::string name = entity_ ? entity_->name() : "";
    if (primaryKey_ == 0) return "x-coredata:///" + name + "/t" + std::to_string(temporaryNumber_);
    return "x-coredata://" + storeIdentifier_ + "/" + name + "/p" + std::to_string(primaryKey_);
}

bool NSManagedObjectID::operator==(const NSManagedObjectID& other) const {
    if (!entity_ || !other.entity_) return entity_ == other.entity_;
    if (entity_->rootEntity() != other.entity_->rootEntity()) return false;
    if (primaryKey_ == 0 || other.primaryKey_ == 0)
        return primaryKey_ == other.primaryKey_ && temporaryNumber_ == other.temporaryNumber_;
    return primaryKey_ == other.primaryKey_ && storeIdentifier_ == other.storeIdentifier_;
}

NSManagedObject::NSManagedObject() = default;
NSManagedObject::~NSManagedObject() = default;

NSManagedObjectID NSManagedObject::objectID() const {
    NSManagedObjectID id;
    id.entity_ = entity_;
    id.primaryKey_ = pk_;
    id.temporaryNumber_ = temporaryNumber_;
    if (store_) id.storeIdentifier_ = store_->identifier();
    return id;
}

const NSAttributeDescription* NSManagedObject::attribute(std::string_view key) const {
    const NSAttributeDescription* a = entity_ ? entity_->attributeNamed(key) : nullptr;
    if (!a && !(entity_ && entity_->relationshipNamed(key)))
        coreDataLog("[CoreData] NSUnknownKeyException: the entity " + (entity_ ? entity_->name() : std::string("?")) +
                    " is not key value coding-compliant for the key \"" + std::string(key) + "\"");
    return a;
}

const NSRelationshipDescription* NSManagedObject::relationship(std::string_view key, bool toMany) const {
    const NSRelationshipDescription* r = entity_ ? entity_->relationshipNamed(key) : nullptr;
    if (!r) {
        attribute(key);  // logs unknown keys
        return nullptr;
    }
    if (r->toMany != toMany) {
        coreDataLog("[CoreData] the relationship \"" + std::string(key) + "\" of " + entity_->name() + " is " +
                    (r->toMany ? "to-many" : "to-one"));
        return nullptr;
    }
    return r;
}

size_t NSManagedObject::slot(const NSAttributeDescription* a) const {
    return static_cast<size_t>(a - entity_->attributes().data());
}

void NSManagedObject::fire() const {
    if (!context_) return;
    context_->processMerges();
    if (!loaded_ || stale_) context_->loadValues(*this);
    fault_ = false;
}

foundation::NSNumber NSManagedObject::numberForKey(std::string_view key) const {
    const NSAttributeDescription* a = attribute(key);
    if (!a) return {};
    fire();
    const auto& v = values_[slot(a)];
    if (const auto* n = std::get_if<foundation::NSNumber>(&v)) return *n;
    return {};
}

std::optional<std::string> NSManagedObject::stringForKey(std::string_view key) const {
    const NSAttributeDescription* a = attribute(key);
    if (!a) return std::nullopt;
    fire();
    const auto& v = values_[slot(a)];
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<NSData>(&v); d && a->attributeType == NSAttributeType::NSUUIDAttributeType) {
        if (auto id = foundation::NSUUID::fromBytes(d->data(), d->size())) return id->UUIDString();
    }
    return std::nullopt;
}

std::optional<std::string_view> NSManagedObject::textForKey(std::string_view key) const {
    const NSAttributeDescription* a = attribute(key);
    if (!a) return std::nullopt;
    fire();
    if (const auto* s = std::get_if<std::string>(&values_[slot(a)])) return std::string_view(*s);
    return std::nullopt;
}

std::optional<foundation::NSDate> NSManagedObject::dateForKey(std::string_view key) const {
    const NSAttributeDescription* a = attribute(key);
    if (!a) return std::nullopt;
    fire();
    const auto& v = values_[slot(a)];
    if (const auto* d = std::get_if<foundation::NSDate>(&v)) return *d;
    return std::nullopt;
}

std::optional<NSData> NSManagedObject::dataForKey(std::string_view key) const {
    const NSAttributeDescription* a = attribute(key);
    if (!a) return std::nullopt;
    fire();
    const auto& v = values_[slot(a)];
    if (const auto* d = std::get_if<NSData>(&v)) return *d;
    return std::nullopt;
}

NSManagedObject::KeyPathValue NSManagedObject::valueForKeyPath(const std::string& path) const {
    const NSManagedObject* current = this;
    NSManagedObjectPtr hold;
    size_t start = 0;
    auto notFound = [&] {
        return NSException(NSInvalidArgumentException, "keypath " + path + " not found in entity " + entity().name());
    };
    for (;;) {
        const size_t dot = path.find('.', start);
        const std::string_view key = std::string_view(path).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        const NSEntityDescription& e = current->entity();
        const auto* r = e.relationshipNamed(key);
        if (dot == std::string::npos) {
            KeyPathValue value;
            if (e.attributeNamed(key)) {
                value.attribute = current->valueForKey(key);
            } else if (r && !r->toMany) {
                value.isObject = true;
                value.object = current->objectForKey(key);
            } else {
                throw notFound();
            }
            return value;
        }
        if (!r || r->toMany) throw notFound();
        hold = current->objectForKey(key);
        if (!hold) {
            // Empty on the way: the value is empty, of the kind the rest of the path names.
            return KeyPathValue{};
        }
        current = hold.get();
        start = dot + 1;
    }
}

AttributeValue NSManagedObject::valueForKey(std::string_view key) const {
    const NSAttributeDescription* a = attribute(key);
    if (!a) return std::monostate{};
    fire();
    return values_[slot(a)];
}

void NSManagedObject::setNumber(std::string_view key, const foundation::NSNumber& value) {
    if (!value.has_value()) {
        setValue(std::monostate{}, key);
        return;
    }
    setValue(value, key);
}

void NSManagedObject::setString(std::string_view key, std::optional<std::string> value) {
    setValue(value ? AttributeValue(std::move(*value)) : AttributeValue(), key);
}

void NSManagedObject::setDate(std::string_view key, std::optional<foundation::NSDate> value) {
    setValue(value ? AttributeValue(*value) : AttributeValue(), key);
}

void NSManagedObject::setData(std::string_view key, std::optional<NSData> value) {
    setValue(value ? AttributeValue(std::move(*value)) : AttributeValue(), key);
}

namespace {

// A value in the attribute's own type, or nothing when it cannot be one.
std::optional<AttributeValue> convert(const AttributeValue& v, const NSAttributeDescription& a) {
    using T = NSAttributeType;
    if (v.index() == 0) return AttributeValue();
    if (const auto* n = std::get_if<foundation::NSNumber>(&v); n && !n->has_value()) return AttributeValue();
    auto numberFrom = [&](const AttributeValue& x) -> std::optional<foundation::NSNumber> {
        if (const auto* n = std::get_if<foundation::NSNumber>(&x)) return *n;
        if (const auto* s = std::get_if<std::string>(&x)) {
            if (s->empty()) return std::nullopt;
            if (*s == "YES" || *s == "true") return foundation::NSNumber::withBool(true);
            if (*s == "NO" || *s == "false") return foundation::NSNumber::withBool(false);
            errno = 0;
            char* end = nullptr;
            long long i = std::strtoll(s->c_str(), &end, 10);
            if (!*end && !errno) return foundation::NSNumber::withInteger(i);
            double d = std::strtod(s->c_str(), &end);
            if (!*end && std::isfinite(d)) return foundation::NSNumber::withDouble(d);
            return std::nullopt;
        }
        if (const auto* d = std::get_if<foundation::NSDate>(&x)) return foundation::NSNumber::withDouble(d->timeIntervalSinceReferenceDate());
        return std::nullopt;
    };
    switch (a.attributeType) {
    case T::NSInteger16AttributeType:
    case T::NSInteger32AttributeType:
    case T::NSInteger64AttributeType: {
        auto n = numberFrom(v);
        if (!n) return std::nullopt;
        return AttributeValue(foundation::NSNumber::withInteger(n->integerValue()));
    }
    case T::NSBooleanAttributeType: {
        auto n = numberFrom(v);
        if (!n) return std::nullopt;
        return AttributeValue(foundation::NSNumber::withBool(n->boolValue()));
    }
    case T::NSFloatAttributeType: {
        auto n = numberFrom(v);
        if (!n) return std::nullopt;
        return AttributeValue(foundation::NSNumber::withFloat(n->floatValue()));
    }
    case T::NSDoubleAttributeType:
    case T::NSDecimalAttributeType: {
        auto n = numberFrom(v);
        if (!n) return std::nullopt;
        return AttributeValue(foundation::NSNumber::withDouble(n->doubleValue()));
    }
    case T::NSDateAttributeType:
        if (const auto* d = std::get_if<foundation::NSDate>(&v)) return AttributeValue(*d);
        if (const auto* n = std::get_if<foundation::NSNumber>(&v)) return AttributeValue(foundation::NSDate(n->doubleValue()));
        return std::nullopt;
    case T::NSBinaryDataAttributeType:
        if (const auto* d = std::get_if<NSData>(&v)) return AttributeValue(*d);
        if (const auto* s = std::get_if<std::string>(&v)) return AttributeValue(NSData(s->begin(), s->end()));
        return std::nullopt;
    case T::NSUUIDAttributeType: {
        // Kept as the store keeps it, its 16 bytes; given as those or as its text.
        std::optional<foundation::NSUUID> id;
        if (const auto* d = std::get_if<NSData>(&v)) id = foundation::NSUUID::fromBytes(d->data(), d->size());
        if (const auto* s = std::get_if<std::string>(&v)) id = foundation::NSUUID::fromString(*s);
        if (!id) return std::nullopt;
        return AttributeValue(NSData(id->bytes().begin(), id->bytes().end()));
    }
    case T::NSUndefinedAttributeType:
        // Only a transient attribute is of no type: it keeps what it is given.
        return v;
    default:
        if (const auto* s = std::get_if<std::string>(&v)) return AttributeValue(*s);
        if (const auto* n = std::get_if<foundation::NSNumber>(&v)) return AttributeValue(n->stringValue());
        return std::nullopt;
    }
}

}  // namespace

bool NSManagedObject::setValue(const AttributeValue& value, std::string_view key) {
    const NSAttributeDescription* a = attribute(key);
    if (!a) return false;
    std::optional<AttributeValue> v = convert(value, *a);
    if (!v) {
        coreDataLog("[CoreData] unacceptable type of value for attribute \"" + std::string(key) + "\" of " + entity_->name());
        return false;
    }
    fire();
    setAttribute(static_cast<size_t>(entity_->attributeIndex(key)), std::move(*v));
    return true;
}

void NSManagedObject::setAttribute(size_t index, AttributeValue value) {
    values_[index] = std::move(value);
    markChanged(index);
}

void NSManagedObject::markChanged(size_t slot) {
    bool known = false;
    for (size_t s : changed_) known = known || s == slot;
    if (!known) changed_.push_back(slot);
    if (context_) context_->noteChanged(this);
}

NSManagedObjectPtr NSManagedObject::objectForKey(std::string_view key) const {
    const NSRelationshipDescription* r = relationship(key, false);
    if (!r || !context_) return nullptr;
    fire();
    const Ref& ref = toOne_[static_cast<size_t>(entity_->relationshipIndex(key))];
    if (ref.pending) return ref.pending->shared_from_this();
    if (!ref.pk) return nullptr;
    return context_->objectForPK(store_, r->destinationEntity, ref.pk);
}

std::vector<NSManagedObjectPtr> NSManagedObject::setForKey(std::string_view key) const {
    const NSRelationshipDescription* r = relationship(key, true);
    if (!r || !context_) return {};
    fire();
    return context_->toManyTargets(*this, *r);
}

void NSManagedObject::setToOne(size_t index, NSManagedObject* target) {
    const NSRelationshipDescription& r = entity_->relationships()[index];
    NSManagedObjectPtr old;
    const Ref& current = toOne_[index];
    if (current.pending) old = current.pending->shared_from_this();
    else if (current.pk && context_) old = context_->objectForPK(store_, r.destinationEntity, current.pk);
    if (old.get() == target) return;
    Ref ref;
    if (target) {
        if (target->pk_) ref.pk = target->pk_;
        else ref.pending = target;
    }
    toOne_[index] = ref;
    markChanged(entity_->attributes().size() + index);
    // A one-to-one relationship keeps its other side in step.
    const NSRelationshipDescription* inv = r.inverseRelationship;
    if (inv && !inv->toMany) {
        if (old) {
            int oi = old->entity_->relationshipIndex(inv->name);
            if (oi >= 0) {
                old->fire();
                const Ref& back = old->toOne_[static_cast<size_t>(oi)];
                if (back.pending == this || (back.pk && back.pk == pk_)) {
                    old->toOne_[static_cast<size_t>(oi)] = Ref{};
                    old->markChanged(old->entity_->attributes().size() + static_cast<size_t>(oi));
                }
            }
        }
        if (target) {
            int ti = target->entity_->relationshipIndex(inv->name);
            if (ti >= 0) {
                target->fire();
                target->setToOne(static_cast<size_t>(ti), this);
            }
        }
    }
}

void NSManagedObject::setObject(std::string_view key, const NSManagedObjectPtr& value) {
    const NSRelationshipDescription* r = relationship(key, false);
    if (!r) return;
    if (!context_) return;  // links exist only within a context
    if (value && (value->context_ != context_ || !r->destinationEntity->isKindOfEntity(value->entity_))) {
        coreDataLog("[CoreData] illegal object for relationship \"" + std::string(key) + "\" of " + entity_->name());
        return;
    }
    fire();
    setToOne(static_cast<size_t>(entity_->relationshipIndex(key)), value.get());
}

void NSManagedObject::addObject(std::string_view key, const NSManagedObjectPtr& value) {
    const NSRelationshipDescription* r = relationship(key, true);
    if (!r || !value) return;
    if (!context_) return;  // links exist only within a context
    if (value->context_ != context_ || !r->destinationEntity->isKindOfEntity(value->entity_)) {
        coreDataLog("[CoreData] illegal object for relationship \"" + std::string(key) + "\" of " + entity_->name());
        return;
    }
    int i = value->entity_->relationshipIndex(r->inverseName);
    if (i < 0) return;
    value->fire();
    value->setToOne(static_cast<size_t>(i), this);
}

void NSManagedObject::removeObject(std::string_view key, const NSManagedObjectPtr& value) {
    const NSRelationshipDescription* r = relationship(key, true);
    if (!r || !value || value->context_ != context_) return;
    if (!context_) return;  // links exist only within a context
    int i = value->entity_->relationshipIndex(r->inverseName);
    if (i < 0) return;
    value->fire();
    const Ref& back = value->toOne_[static_cast<size_t>(i)];
    if (back.pending == this || (back.pk && back.pk == pk_ && pk_)) value->setToOne(static_cast<size_t>(i), nullptr);
}

std::string NSManagedObject::description() const {
    char addr[32];
    snprintf(addr, sizeof addr, "%p", static_cast<const void*>(this));
    std::string name = entity_ ? entity_->name() : "NSManagedObject";
    return "<" + name + ": " + addr + "> (entity: " + name + "; id: " + objectID().URIRepresentation() +
           (fault_ ? "; data: <fault>)" : ")");
}

}  // namespace coredata
