/*
 * Builds the entity descriptions of a managed object model from its XML and answers questions
 * about them. `load` parses entities, attributes, relationships, fetch indexes and configurations,
 * sorts the entities by name and hands over to `resolve`. `resolve` runs its steps in a fixed
 * order: inheritance, entity numbers, inherited properties with their name indexes, relationship
 * destinations and inverses, column names, then reference checks. Each step relies on what the
 * earlier ones built. The first problem found becomes the model's error text instead of a null
 * model, so callers always get an object and must check it.
 */
#include "platform/coredata/NSManagedObjectModel.h"

#include "platform/foundation/FileContents.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/XMLElementTree.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

namespace coredata {

namespace {

// Case-sensitive: "YES", "yes", "true" and "1" count as set, while "Yes" or "TRUE" read as false,
// and so does a missing attribute (empty string).
bool yes(const std::string& v) {
    return v == "YES" || v == "yes" || v == "true" || v == "1";
}

// Maps the model format's type names to attribute types; an unknown name, including
// "Transformable" or an empty string, gives nullopt, and `load` decides what that means.
std::optional<NSAttributeType> attributeTypeNamed(const std::string& t) {
    static const std::pair<const char*, NSAttributeType> types[] = {
        {"Integer 16", NSAttributeType::NSInteger16AttributeType},
        {"Integer 32", NSAttributeType::NSInteger32AttributeType},
        {"Integer 64", NSAttributeType::NSInteger64AttributeType},
        {"Decimal", NSAttributeType::NSDecimalAttributeType},
        {"Double", NSAttributeType::NSDoubleAttributeType},
        {"Float", NSAttributeType::NSFloatAttributeType},
        {"String", NSAttributeType::NSStringAttributeType},
        {"Boolean", NSAttributeType::NSBooleanAttributeType},
        {"Date", NSAttributeType::NSDateAttributeType},
        {"Binary", NSAttributeType::NSBinaryDataAttributeType},
        {"UUID", NSAttributeType::NSUUIDAttributeType},
        {"URI", NSAttributeType::NSURIAttributeType},
    };
    for (const auto& [name, type] : types)
        if (t == name) return type;
    return std::nullopt;
}

// ASCII-only upper-casing: other bytes pass unchanged, so two names differing only in non-ASCII
// case stay distinct column bases.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool isDirectory(const std::string& path) {
    return foundation::currentFileSystem()->status(path).kind == foundation::FileStatus::Kind::directory;
}

}  // namespace

// Boolean counts as numeric here alongside the integer, decimal, double and float types; string,
// date, binary, UUID, URI and undefined do not.
bool NSAttributeDescription::isNumeric() const {
    switch (attributeType) {
    case NSAttributeType::NSInteger16AttributeType:
    case NSAttributeType::NSInteger32AttributeType:
    case NSAttributeType::NSInteger64AttributeType:
    case NSAttributeType::NSDecimalAttributeType:
    case NSAttributeType::NSDoubleAttributeType:
    case NSAttributeType::NSFloatAttributeType:
    case NSAttributeType::NSBooleanAttributeType: return true;
    default: return false;
    }
}

// Walks `super_` to the top; `linkInheritance` has refused cycles before anything calls this, so
// the loop ends.
const NSEntityDescription* NSEntityDescription::rootEntity() const {
    const NSEntityDescription* e = this;
    while (e->super_) e = e->super_;
    return e;
}

// Every entity of one tree shares the table of its root: an entity "Item" whose parent is root
// "Event" maps to "ZEVENT".
std::string NSEntityDescription::tableName() const {
    return "Z" + upper(rootEntity()->name_);
}

const NSAttributeDescription* NSEntityDescription::attributeNamed(std::string_view name) const {
    // The index comes from the map `inheritProperties` fills, so before that step every lookup
    // answers nullptr.
    int i = attributeIndex(name);
    return i < 0 ? nullptr : &attributes_[static_cast<size_t>(i)];
}

const NSRelationshipDescription* NSEntityDescription::relationshipNamed(std::string_view name) const {
    int i = relationshipIndex(name);
    return i < 0 ? nullptr : &relationships_[static_cast<size_t>(i)];
}

int NSEntityDescription::attributeIndex(std::string_view name) const {
    auto it = attributeIndex_.find(name);
    return it == attributeIndex_.end() ? -1 : it->second;
}

int NSEntityDescription::relationshipIndex(std::string_view name) const {
    auto it = relationshipIndex_.find(name);
    return it == relationshipIndex_.end() ? -1 : it->second;
}

// Breadth first by index rather than iterator, since `out` grows while it is read: the entity
// itself, then its children, then grandchildren.
std::vector<const NSEntityDescription*> NSEntityDescription::selfAndDescendants() const {
    std::vector<const NSEntityDescription*> out{this};
    for (size_t i = 0; i < out.size(); ++i)
        for (const auto* s : out[i]->subentities_) out.push_back(s);
    return out;
}

// True when this entity is `other` or one of its ancestors; `other` may be null, which gives
// false.
bool NSEntityDescription::isKindOfEntity(const NSEntityDescription* other) const {
    for (const NSEntityDescription* e = other; e; e = e->super_)
        if (e == this) return true;
    return false;
}

std::shared_ptr<const NSManagedObjectModel> NSManagedObjectModel::modelWithContentsOfURL(const std::string& url) {
    std::string path = url;
    if (path.rfind("file://", 0) == 0) path = path.substr(7);
    // A compiled model directory is resolved to a file inside it: "/a/Model.momd/" loses its
    // trailing slash, its base "Model.momd" loses the extension, and "/a/Model.momd/Model.mom" is
    // read when it exists, otherwise "/a/Model.momd/contents".
    if (isDirectory(path)) {
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        std::string base = path.substr(path.find_last_of('/') + 1);
        if (size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
        std::string mom = path + "/" + base + ".mom";
        path = foundation::currentFileSystem()->status(mom).exists() ? mom : path + "/contents";
    }
    auto model = std::make_shared<NSManagedObjectModel>();
    // 16 MiB: a model of some hundred entities is well under a megabyte.
    auto contents = foundation::readRegularFile(path, 16u << 20);
    // A read failure still returns a model, empty and carrying the error text, so no caller
    // receives nullptr.
    if (!contents.bytes) {
        model->error_ = "cannot read the model: " + contents.error;
        return model;
    }
    std::string err = model->load(*contents.bytes);
    // Parse errors are prefixed with the path that was read, which may differ from the URL given.
    if (!err.empty()) model->error_ = path + ": " + err;
    return model;
}

std::shared_ptr<const NSManagedObjectModel> NSManagedObjectModel::modelWithXML(std::string_view xml) {
    auto model = std::make_shared<NSManagedObjectModel>();
    // On success `load` returns an empty string, so `error_` stays empty.
    model->error_ = model->load(xml);
    return model;
}

std::string NSManagedObjectModel::load(std::string_view xml) {
    // The model keeps everything in attributes, some levels deep.
    constexpr size_t kMaxModelDepth = 64;
    foundation::XMLElementTree tree = foundation::readXMLElementTree(xml, kMaxModelDepth);
    if (!tree.root) return "malformed model: " + tree.error;
    const foundation::XMLElement& root = *tree.root;
    // Only direct children of <model> are read; child elements other than entity and configuration
    // are skipped without error.
    if (root.name != "model") return "the root element is <" + root.name + ">, not <model>";
    std::set<std::string> names;
    for (const foundation::XMLElement& el : root.children) {
        if (el.name == "entity") {
            auto entity = std::make_unique<NSEntityDescription>();
            entity->name_ = el.attributeOr("name");
            if (entity->name_.empty()) return "an entity without a name";
            // Entity names must be unique because `entityNamed` answers one entity per name
            // through a binary search.
            if (!names.insert(entity->name_).second) return "entity " + entity->name_ + " is declared twice";
            entity->className_ = el.attributeOr("representedClassName", entity->name_);
            entity->superName_ = el.attributeOr("parentEntity");
            entity->abstract_ = yes(el.attributeOr("isAbstract"));
            for (const foundation::XMLElement& p : el.children) {
                if (p.name == "attribute") {
                    NSAttributeDescription a;
                    a.name = p.attributeOr("name");
                    a.transient = yes(p.attributeOr("transient"));
                    auto type = attributeTypeNamed(p.attributeOr("attributeType"));
                    // Checked before the name and type test so a transformable attribute gets its
                    // own message instead of "unknown type".
                    if (p.attributeOr("attributeType") == "Transformable")
                        return "entity " + entity->name_ + ": attribute \"" + a.name +
                               "\" is transformable; values archived by a transformer are not supported";
                    // The editor writes a transient attribute of the undefined type without any
                    // attributeType: it is never stored, so it needs no type of the store's.
                    if (!type && a.transient) type = NSAttributeType::NSUndefinedAttributeType;
                    if (a.name.empty() || !type)
                        return "entity " + entity->name_ + ": attribute \"" + a.name + "\" has no name or an unknown type \"" +
                               p.attributeOr("attributeType") + "\"";
                    a.attributeType = *type;
                    // The format writes optional="YES" on optional properties only: without it the
                    // property is required.
                    a.optional = yes(p.attributeOr("optional", "NO"));
                    if (const std::string* d = p.attribute("defaultValueString")) a.defaultValueString = *d;
                    entity->attributes_.push_back(std::move(a));
                } else if (p.name == "relationship") {
                    NSRelationshipDescription r;
                    r.name = p.attributeOr("name");
                    r.destinationEntityName = p.attributeOr("destinationEntity");
                    r.inverseName = p.attributeOr("inverseName");
                    r.toMany = yes(p.attributeOr("toMany"));
                    r.optional = yes(p.attributeOr("optional", "NO"));
                    // A missing deletionRule means Nullify; any value other than Cascade, Deny or
                    // "No Action" leaves the struct's own default rule in place.
                    std::string rule = p.attributeOr("deletionRule", "Nullify");
                    if (rule == "Cascade") r.deleteRule = NSDeleteRule::NSCascadeDeleteRule;
                    else if (rule == "Deny") r.deleteRule = NSDeleteRule::NSDenyDeleteRule;
                    else if (rule == "No Action") r.deleteRule = NSDeleteRule::NSNoActionDeleteRule;
                    if (r.name.empty() || r.destinationEntityName.empty())
                        return "entity " + entity->name_ + ": a relationship without a name or destination";
                    entity->relationships_.push_back(std::move(r));
                } else if (p.name == "fetchIndex") {
                    NSFetchIndexDescription idx;
                    idx.name = p.attributeOr("name");
                    for (const foundation::XMLElement& e : p.children) {
                        if (e.name != "fetchIndexElement") continue;
                        // Any order value other than "descending", including a missing one, makes
                        // the element ascending.
                        idx.elements.push_back({e.attributeOr("property"), e.attributeOr("order", "ascending") != "descending"});
                    }
                    if (idx.name.empty() || idx.elements.empty())
                        return "entity " + entity->name_ + ": a fetch index without a name or elements";
                    entity->fetchIndexes_.push_back(std::move(idx));
                }
            }
            entities_.push_back(std::move(entity));
        } else if (el.name == "configuration") {
            std::vector<std::string> members;
            for (const foundation::XMLElement& m : el.children)
                if (m.name == "memberEntity") members.push_back(m.attributeOr("name"));
            configurations_.emplace_back(el.attributeOr("name"), std::move(members));
        }
    }
    // The sort happens before `resolve` so that `entityNamed` can binary-search, and so that
    // `linkInheritance` collects each entity's subentities in name order, which `numberEntities`
    // relies on.
    std::sort(entities_.begin(), entities_.end(), [](const auto& a, const auto& b) { return a->name_ < b->name_; });
    return resolve();
}

std::string NSManagedObjectModel::resolve() {
    // Fixed order: numbering needs the parent links, the property indexes must exist before
    // inverses are looked up by name, and column naming needs numbers and inherited properties.
    if (std::string error = linkInheritance(); !error.empty()) return error;
    numberEntities();
    if (std::string error = inheritProperties(); !error.empty()) return error;
    if (std::string error = linkRelationships(); !error.empty()) return error;
    // Inverse pointers were taken before the columns were named; they point into stable vectors.
    nameColumns();
    return checkReferences();
}

std::string NSManagedObjectModel::linkInheritance() {
    // Inheritance: link and refuse cycles (inheritProperties copies the superentity's properties in front).
    for (auto& e : entities_) {
        if (e->superName_.empty()) continue;
        const NSEntityDescription* s = entityNamed(e->superName_);
        if (!s) return "entity " + e->name_ + ": unknown parent entity " + e->superName_;
        e->super_ = s;
        // Subentities are appended in `entities_` order, which is name order after the sort in
        // `load`.
        const_cast<NSEntityDescription*>(s)->subentities_.push_back(e.get());
    }
    for (auto& e : entities_) {
        // A chain longer than the number of entities must revisit one, so exceeding that count
        // proves a cycle without tracking visited entities.
        int steps = 0;
        for (const NSEntityDescription* p = e->super_; p; p = p->super_)
            if (++steps > static_cast<int>(entities_.size())) return "entity " + e->name_ + ": inheritance cycle";
    }
    return {};
}

void NSManagedObjectModel::numberEntities() {
    // Entity numbers as the platform gives them to a new store: the root entities in name order,
    // each followed by the entities below it (depth first, siblings in name order). A parent comes
    // before its subentities, and the numbers of one tree are consecutive.
    int64_t next = 1;
    // Recursive so a whole tree is numbered before the next root: roots A and B, with C under A,
    // get A=1, C=2, B=3.
    std::function<void(NSEntityDescription*)> number = [&](NSEntityDescription* e) {
        e->number_ = next++;
        for (const NSEntityDescription* s : e->subentities_) number(const_cast<NSEntityDescription*>(s));
    };
    for (auto& e : entities_)
        if (!e->super_) number(e.get());
}

std::string NSManagedObjectModel::inheritProperties() {
    // Properties in inheritance order: parents complete before children.
    std::vector<NSEntityDescription*> order;
    std::function<void(NSEntityDescription*)> visit = [&](NSEntityDescription* e) {
        // Already placed entities are skipped, so each entity is completed exactly once even when
        // it is reached both as itself and as a parent.
        if (std::find(order.begin(), order.end(), e) != order.end()) return;
        if (e->super_) visit(const_cast<NSEntityDescription*>(e->super_));
        order.push_back(e);
    };
    for (auto& e : entities_) visit(e.get());
    for (NSEntityDescription* e : order) {
        if (e->super_) {
            // The parent's list is copied complete and in front, so attribute i of a parent is
            // attribute i of every child; `nameColumns` relies on that to reuse the parent's
            // column names by index.
            auto attrs = e->super_->attributes_;
            attrs.insert(attrs.end(), e->attributes_.begin(), e->attributes_.end());
            e->attributes_ = std::move(attrs);
            auto rels = e->super_->relationships_;
            rels.insert(rels.end(), e->relationships_.begin(), e->relationships_.end());
            e->relationships_ = std::move(rels);
            auto idx = e->super_->fetchIndexes_;
            idx.insert(idx.end(), e->fetchIndexes_.begin(), e->fetchIndexes_.end());
            e->fetchIndexes_ = std::move(idx);
        }
        // One set covers attributes and relationships, so an attribute and a relationship of the
        // same name in one entity, or one repeating an inherited name, are refused.
        std::set<std::string> seen;
        for (size_t i = 0; i < e->attributes_.size(); ++i) {
            if (!seen.insert(e->attributes_[i].name).second)
                return "entity " + e->name_ + ": property " + e->attributes_[i].name + " is declared twice";
            e->attributeIndex_[e->attributes_[i].name] = static_cast<int>(i);
        }
        for (size_t i = 0; i < e->relationships_.size(); ++i) {
            if (!seen.insert(e->relationships_[i].name).second)
                return "entity " + e->name_ + ": property " + e->relationships_[i].name + " is declared twice";
            e->relationshipIndex_[e->relationships_[i].name] = static_cast<int>(i);
        }
    }
    return {};
}

std::string NSManagedObjectModel::linkRelationships() {
    // Relationships: destinations and inverses.
    for (auto& e : entities_) {
        for (auto& r : e->relationships_) {
            // Runs over each entity's full relationship list, inherited copies included, so every
            // copy gets its own destination and inverse pointers.
            r.destinationEntity = entityNamed(r.destinationEntityName);
            if (!r.destinationEntity)
                return "entity " + e->name_ + ": relationship " + r.name + " names unknown entity " + r.destinationEntityName;
            if (!r.inverseName.empty()) {
                // Uses the name index of the destination built by `inheritProperties`, so an
                // inverse declared on a parent of the destination is found too.
                r.inverseRelationship = r.destinationEntity->relationshipNamed(r.inverseName);
                if (!r.inverseRelationship)
                    return "entity " + e->name_ + ": relationship " + r.name + " names unknown inverse " + r.inverseName;
            }
            if (r.toMany && r.inverseRelationship && r.inverseRelationship->toMany)
                return "entity " + e->name_ + ": relationship " + r.name + " and its inverse " + r.inverseName +
                       " are both to-many; many-to-many relationships (kept in a join table) are not supported";
            if (r.toMany && !r.inverseRelationship)
                return "entity " + e->name_ + ": to-many relationship " + r.name + " needs a to-one inverse";
        }
    }
    return {};
}

void NSManagedObjectModel::nameColumns() {
    // Columns: one namespace per table. A property has its own column in the table of its root
    // entity, which the entities below the one that declares it inherit. Names are handed out in
    // entity-number order (a parent before its subentities), each entity's attributes before its
    // relationships; a number is appended when the name is taken already, by a name that is the
    // same after upper-casing or by a property of the same name on another entity of the tree.
    for (auto& e : entities_) {
        if (e->super_) continue;
        // These names are reserved per table, so a property named "_pk" upper-cases to "Z_PK",
        // finds it taken, and becomes "Z_PK1".
        std::set<std::string> used{"Z_PK", "Z_ENT", "Z_OPT"};
        auto claim = [&](const std::string& prop) {
            std::string base = "Z" + upper(prop), col = base;
            // The first free suffix wins: properties "name" and "Name" in one tree give "ZNAME"
            // and then "ZNAME1".
            for (int n = 1; used.count(col); ++n) col = base + std::to_string(n);
            used.insert(col);
            return col;
        };
        std::vector<const NSEntityDescription*> tree = e->selfAndDescendants();
        // Sorting by entity number puts a parent before its subentities, so the parent's column
        // names exist when a child copies them.
        std::sort(tree.begin(), tree.end(), [](const auto* a, const auto* b) { return a->number_ < b->number_; });
        for (const NSEntityDescription* d : tree) {
            auto* m = const_cast<NSEntityDescription*>(d);
            const NSEntityDescription* s = m->super_;
            for (size_t i = 0; i < m->attributes_.size(); ++i) {
                auto& a = m->attributes_[i];
                if (a.transient) continue;
                // Inherited attributes (index below the parent's count) take the parent's column;
                // only the entity's own attributes claim new names. Transient ones get no column.
                a.columnName = s && i < s->attributes_.size() ? s->attributes_[i].columnName : claim(a.name);
            }
            for (size_t i = 0; i < m->relationships_.size(); ++i) {
                auto& r = m->relationships_[i];
                // To-many relationships have no column in this table; the link is kept by the
                // inverse to-one column on the other side.
                if (r.toMany) continue;
                r.columnName = s && i < s->relationships_.size() ? s->relationships_[i].columnName : claim(r.name);
            }
        }
    }
}

// Runs after inheritance, so an index may name a property the entity only inherits.
std::string NSManagedObjectModel::checkReferences() {
    // Fetch indexes and configurations name only properties and entities the model has.
    for (auto& e : entities_)
        for (const auto& idx : e->fetchIndexes_)
            for (const auto& el : idx.elements)
                if (!e->attributeNamed(el.property) && !e->relationshipNamed(el.property))
                    return "entity " + e->name_ + ": fetch index " + idx.name + " names unknown property " + el.property;
    for (const auto& [name, members] : configurations_)
        for (const auto& m : members)
            if (!entityNamed(m)) return "configuration " + name + " names unknown entity " + m;
    return {};
}

const NSEntityDescription* NSManagedObjectModel::entityNamed(std::string_view name) const {
    // Binary search over `entities_`, valid only because `load` sorted them by the same name
    // comparison.
    auto it = std::lower_bound(entities_.begin(), entities_.end(), name,
                               [](const auto& e, std::string_view n) { return e->name() < n; });
    return it != entities_.end() && (*it)->name() == name ? it->get() : nullptr;
}

std::vector<std::string> NSManagedObjectModel::configurations() const {
    std::vector<std::string> out;
    for (const auto& c : configurations_) out.push_back(c.first);
    return out;
}

std::vector<const NSEntityDescription*> NSManagedObjectModel::entitiesForConfiguration(
    const std::optional<std::string>& name) const {
    std::vector<const NSEntityDescription*> out;
    // An absent or empty name, "Default" or "PF_DEFAULT_CONFIGURATION_NAME" all mean every entity.
    if (!name || name->empty() || *name == "Default" || *name == "PF_DEFAULT_CONFIGURATION_NAME") {
        for (const auto& e : entities_) out.push_back(e.get());
        return out;
    }
    // An unknown configuration name gives an empty list; members come back in entity name order,
    // not the order the configuration lists them.
    for (const auto& [cname, members] : configurations_) {
        if (cname != *name) continue;
        for (const auto& e : entities_)
            if (std::find(members.begin(), members.end(), e->name()) != members.end()) out.push_back(e.get());
    }
    return out;
}

std::map<std::string, std::string> NSManagedObjectModel::entityVersionHashesByName() const {
    std::map<std::string, std::string> out;
    for (const auto& e : entities_) {
        // The fingerprint covers name, table, stored attributes with their type codes, and
        // relationships with destination and cardinality, inherited ones included; optionality,
        // defaults, delete rules and fetch indexes do not change it.
        std::string shape = e->name() + "|" + e->tableName();
        for (const auto& a : e->attributes())
            if (!a.transient) shape += "|a:" + a.name + ":" + std::to_string(static_cast<int>(a.attributeType));
        for (const auto& r : e->relationships()) shape += "|r:" + r.name + ":" + r.destinationEntityName + (r.toMany ? ":*" : ":1");
        // FNV-1a, 64 bits, as hex: a stable fingerprint, not a security measure.
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : shape) h = (h ^ c) * 1099511628211ull;
        char buf[17];
        snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
        out[e->name()] = buf;
    }
    return out;
}

}  // namespace coredata
