#include "tools/host-app/Description.h"

#include "tools/host-app/DateExpression.h"

#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NSUUID.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace hostapp {

using coredata::NSAttributeType;
using foundation::NSNumber;
using foundation::PropertyList;
using Json = nlohmann::ordered_json;

namespace {

struct Invalid {
    std::string message;
};

class Reader {
public:
    Reader(const coredata::NSManagedObjectModel& model, const foundation::NSDate& now,
           const foundation::NSCalendar& calendar)
        : model_(model), now_(now), calendar_(calendar) {}

    SeedDescription read(const Json& root) {
        if (!root.is_object()) throw Invalid{"the description must be a JSON object"};
        SeedDescription out;
        for (const auto& [section, value] : root.items()) {
            if (section == "settings") out.settings = readKeyedSection(section, value);
            else if (section == "defaults") out.defaults = readKeyedSection(section, value);
            else if (section == "store") readStore(value, out);
            else throw Invalid{"unknown section \"" + section + "\" (expected settings, defaults or store)"};
        }
        return out;
    }

private:
    std::vector<std::pair<std::string, PropertyList>> readKeyedSection(const std::string& section, const Json& value) {
        if (!value.is_object()) throw Invalid{section + ": must be a JSON object"};
        std::vector<std::pair<std::string, PropertyList>> out;
        for (const auto& [key, v] : value.items()) out.emplace_back(key, propertyList(v, section + "." + key));
        return out;
    }

    PropertyList propertyList(const Json& v, const std::string& where) {
        switch (v.type()) {
        case Json::value_t::boolean: return PropertyList(v.get<bool>());
        case Json::value_t::number_integer: return PropertyList(v.get<int64_t>());
        // Property lists hold integers up to 2^64-1, as the host app may store them.
        case Json::value_t::number_unsigned: return PropertyList(v.get<uint64_t>());
        case Json::value_t::number_float: return PropertyList(v.get<double>());
        case Json::value_t::string: return PropertyList(v.get<std::string>());
        case Json::value_t::array: {
            PropertyList::Array a;
            size_t i = 0;
            for (const auto& e : v) a.push_back(propertyList(e, where + "[" + std::to_string(i++) + "]"));
            return PropertyList(std::move(a));
        }
        case Json::value_t::object: {
            if (v.size() == 1 && v.contains("date")) return PropertyList(date(v["date"], where));
            PropertyList::Dictionary d;
            for (const auto& [k, e] : v.items()) d.emplace(k, propertyList(e, where + "." + k));
            return PropertyList(std::move(d));
        }
        default: throw Invalid{where + ": null cannot be stored in a property list"};
        }
    }

    foundation::NSDate date(const Json& v, const std::string& where) {
        if (!v.is_string()) throw Invalid{where + ": a date must be a text"};
        auto d = parseDateExpression(v.get<std::string>(), now_, calendar_);
        if (!d) throw Invalid{where + ": \"" + v.get<std::string>() + "\" is not a date"};
        return *d;
    }

    static std::string recordName(const RecordDescription& r) {
        std::string s = "store." + r.entityName + "[" + std::to_string(r.indexInEntity) + "]";
        if (r.ref) s += " (ref \"" + *r.ref + "\")";
        return s;
    }

    void readStore(const Json& value, SeedDescription& out) {
        if (!value.is_object()) throw Invalid{"store: must be a JSON object of entity names"};
        // First pass: every record with its ref, so relationships may point forwards.
        struct Pending {
            size_t record;
            const coredata::NSEntityDescription* entity;
            const Json* json;
        };
        std::vector<Pending> pending;
        std::map<std::string, size_t> refs;
        for (const auto& [entityName, list] : value.items()) {
            const auto* entity = model_.entityNamed(entityName);
            if (!entity) throw Invalid{"store: the model has no entity \"" + entityName + "\""};
            if (entity->isAbstract()) throw Invalid{"store: entity \"" + entityName + "\" is abstract"};
            if (!list.is_array()) throw Invalid{"store." + entityName + ": must be a list of records"};
            size_t i = 0;
            for (const auto& rec : list) {
                RecordDescription r;
                r.entityName = entityName;
                r.indexInEntity = i++;
                if (!rec.is_object()) throw Invalid{recordName(r) + ": a record must be a JSON object"};
                if (auto it = rec.find("ref"); it != rec.end()) {
                    if (!it->is_string()) throw Invalid{recordName(r) + ": attribute \"ref\" must be a text"};
                    r.ref = it->get<std::string>();
                    if (!refs.emplace(*r.ref, out.records.size()).second)
                        throw Invalid{recordName(r) + ": attribute \"ref\": \"" + *r.ref + "\" is used twice"};
                }
                pending.push_back({out.records.size(), entity, &rec});
                out.records.push_back(std::move(r));
            }
        }
        for (const auto& p : pending) readRecord(*p.entity, *p.json, out.records[p.record], out, refs);
    }

    void readRecord(const coredata::NSEntityDescription& entity, const Json& rec, RecordDescription& r,
                    SeedDescription& out, const std::map<std::string, size_t>& refs) {
        for (const auto& [key, v] : rec.items()) {
            if (key == "ref") continue;
            const std::string where = recordName(r) + ": attribute \"" + key + "\"";
            if (const auto* a = entity.attributeNamed(key)) {
                if (a->transient) throw Invalid{where + ": is transient and not stored"};
                if (v.is_null()) continue;  // absent, as when left out
                r.attributes.emplace_back(key, attributeValue(*a, v, where));
            } else if (const auto* rel = entity.relationshipNamed(key)) {
                if (v.is_null()) continue;
                std::vector<size_t> targets;
                auto target = [&](const Json& t) {
                    if (!t.is_string()) throw Invalid{where + ": a relationship names the ref of its target"};
                    auto it = refs.find(t.get<std::string>());
                    if (it == refs.end()) throw Invalid{where + ": no record has the ref \"" + t.get<std::string>() + "\""};
                    const auto* targetEntity = model_.entityNamed(out.records[it->second].entityName);
                    if (!targetEntity->isKindOfEntity(rel->destinationEntity))
                        throw Invalid{where + ": \"" + t.get<std::string>() + "\" is a " + targetEntity->name() +
                                      ", not a " + rel->destinationEntityName};
                    targets.push_back(it->second);
                };
                if (rel->toMany) {
                    if (!v.is_array()) throw Invalid{where + ": a to-many relationship takes a list of refs"};
                    for (const auto& t : v) target(t);
                } else {
                    if (v.is_array()) throw Invalid{where + ": a to-one relationship takes one ref"};
                    target(v);
                }
                r.relationships.emplace_back(key, std::move(targets));
            } else {
                throw Invalid{where + ": the entity " + entity.name() + " has no such attribute or relationship"};
            }
        }
    }

    AttributeValue attributeValue(const coredata::NSAttributeDescription& a, const Json& v, const std::string& where) {
        auto integer = [&](int64_t lo, int64_t hi) -> AttributeValue {
            int64_t n = 0;
            if (v.is_number_integer()) n = v.get<int64_t>();
            else if (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(hi)) n = static_cast<int64_t>(v.get<uint64_t>());
            else throw Invalid{where + ": expected an integer"};
            if (n < lo || n > hi) throw Invalid{where + ": " + std::to_string(n) + " does not fit the attribute"};
            return NSNumber::withInteger(n);
        };
        switch (a.attributeType) {
        case NSAttributeType::NSInteger16AttributeType: return integer(INT16_MIN, INT16_MAX);
        case NSAttributeType::NSInteger32AttributeType: return integer(INT32_MIN, INT32_MAX);
        case NSAttributeType::NSInteger64AttributeType: return integer(INT64_MIN, INT64_MAX);
        case NSAttributeType::NSBooleanAttributeType:
            if (v.is_boolean()) return NSNumber::withBool(v.get<bool>());
            throw Invalid{where + ": expected true or false"};
        case NSAttributeType::NSDoubleAttributeType:
        case NSAttributeType::NSFloatAttributeType:
        case NSAttributeType::NSDecimalAttributeType:
            if (v.is_number()) return NSNumber::withDouble(v.get<double>());
            throw Invalid{where + ": expected a number"};
        case NSAttributeType::NSDateAttributeType: return date(v, where);
        case NSAttributeType::NSUUIDAttributeType:
            if (v.is_string() && foundation::NSUUID::fromString(v.get<std::string>())) return v.get<std::string>();
            throw Invalid{where + ": expected a UUID (8-4-4-4-12 hexadecimal digits)"};
        case NSAttributeType::NSStringAttributeType:
        case NSAttributeType::NSURIAttributeType:
            if (v.is_string()) return v.get<std::string>();
            // Serving texts may be written as JSON in the description; the store keeps their text.
            if ((v.is_object() || v.is_array()) && a.name.ends_with("JSON")) return v.dump();
            throw Invalid{where + ": expected a text"};
        case NSAttributeType::NSBinaryDataAttributeType:
            if (v.is_string()) {
                const auto s = v.get<std::string>();
                return std::vector<uint8_t>(s.begin(), s.end());
            }
            throw Invalid{where + ": expected a text for binary data"};
        default: throw Invalid{where + ": the attribute's type cannot be seeded"};
        }
    }

    const coredata::NSManagedObjectModel& model_;
    foundation::NSDate now_;
    const foundation::NSCalendar& calendar_;
};

}  // namespace

DescriptionResult readDescription(const std::string& jsonText, const coredata::NSManagedObjectModel& model,
                                  const foundation::NSDate& now, const foundation::NSCalendar& calendar) {
    DescriptionResult result;
    Json root;
    // Parsing and reading the values recurse once per level; no description needs more than a few.
    constexpr int kMaxNesting = 256;
    if (!foundation::JSONSerialization::nestingWithinLimit(jsonText, kMaxNesting)) {
        result.error = "not JSON that a description can be: nested too deeply";
        return result;
    }
    try {
        root = Json::parse(jsonText);
    } catch (const Json::exception& e) {  // a syntax error, or a number out of range ("1e999")
        result.error = std::string("not JSON: ") + e.what();
        return result;
    }
    try {
        result.description = Reader(model, now, calendar).read(root);
    } catch (const Invalid& e) {
        result.error = e.message;
    }
    return result;
}

}  // namespace hostapp
