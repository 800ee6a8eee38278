// The managed object model: the entities of a store, their attributes, relationships and fetch
// indexes, and the configurations that split the entities between store files.
//
// The model is a bundle resource `<Name>.momd/`, a directory holding the model-definition XML in
// `<Name>.mom` (or, failing that, `contents`):
//
//   <model>
//     <entity name="JuskDay" representedClassName="JuskDay" [parentEntity="..."] [isAbstract="YES"]>
//       <attribute name="date" attributeType="Date" optional="YES" [defaultValueString="..."]
//                  [transient="YES"]/>
//       <relationship name="meals" destinationEntity="JuskMeal" inverseName="juskDay"
//                     toMany="YES" [deletionRule="Nullify|Cascade|Deny|No Action"]/>
//       <fetchIndex name="byDate"><fetchIndexElement property="date" type="Binary"
//                                                    order="ascending"/></fetchIndex>
//     </entity>
//     <configuration name="Local"><memberEntity name="JuskDay"/></configuration>
//   </model>
//
// attributeType is one of "Integer 16", "Integer 32", "Integer 64", "Boolean", "Double", "Float",
// "Decimal", "Date", "String", "Binary", "UUID", "URI" (a UUID is kept as a 16-byte blob, as the
// platform's store keeps it; a URI as a string);
// "Transformable" (values archived by a transformer) is refused. A transient attribute may have
// none (the editor writes none for the undefined type) or one not in this list: it is of the
// undefined type and holds whatever value it is given, in memory only. A stored attribute of no
// type or an unknown one is refused. A property is optional only where
// the XML says optional="YES"; without it the property is required.
// Every to-many relationship needs a to-one inverse (the store keeps a relationship as a column on
// the to-one side, so many-to-many relationships are refused); a model that breaks this, names an
// unknown entity or property, or repeats a name fails to load (`isValid()` false, `loadError()`
// says why). Unknown elements are ignored.
//
// Entities are kept sorted by name, which is the model's order. Their numbers (Z_ENT) are those
// a new store gets: the root entities in name order, each followed by the entities below it, so
// that a parent comes before its subentities. A store that exists keeps the numbers it was given
// (the store reads them from the file). A loaded model is immutable and shared
// (std::shared_ptr<const ...>); any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace coredata {

enum class NSAttributeType {
    NSUndefinedAttributeType,
    NSInteger16AttributeType,
    NSInteger32AttributeType,
    NSInteger64AttributeType,
    NSDecimalAttributeType,
    NSDoubleAttributeType,
    NSFloatAttributeType,
    NSStringAttributeType,
    NSBooleanAttributeType,
    NSDateAttributeType,
    NSBinaryDataAttributeType,
    NSUUIDAttributeType,
    NSURIAttributeType,
};

enum class NSDeleteRule { NSNoActionDeleteRule, NSNullifyDeleteRule, NSCascadeDeleteRule, NSDenyDeleteRule };

class NSEntityDescription;

struct NSAttributeDescription {
    std::string name;
    NSAttributeType attributeType = NSAttributeType::NSUndefinedAttributeType;
    bool optional = true;
    bool transient = false;
    std::optional<std::string> defaultValueString;
    // Storage: the column in the root entity's table (empty for transient attributes).
    std::string columnName;

    bool isNumeric() const;  // integer, boolean, real or decimal
};

struct NSRelationshipDescription {
    std::string name;
    std::string destinationEntityName;
    std::string inverseName;
    bool toMany = false;
    bool optional = true;
    NSDeleteRule deleteRule = NSDeleteRule::NSNullifyDeleteRule;
    // Resolved when the model loads.
    const NSEntityDescription* destinationEntity = nullptr;
    const NSRelationshipDescription* inverseRelationship = nullptr;
    // For a to-one relationship: the foreign-key column (target's Z_PK) in the root entity's table.
    std::string columnName;
};

struct NSFetchIndexElementDescription {
    std::string property;
    bool ascending = true;
};

struct NSFetchIndexDescription {
    std::string name;
    std::vector<NSFetchIndexElementDescription> elements;
};

class NSEntityDescription {
public:
    const std::string& name() const { return name_; }
    const std::string& managedObjectClassName() const { return className_; }
    bool isAbstract() const { return abstract_; }
    const NSEntityDescription* superentity() const { return super_; }
    const std::vector<const NSEntityDescription*>& subentities() const { return subentities_; }
    // The entity whose table holds this entity's rows (itself when it has no superentity).
    const NSEntityDescription* rootEntity() const;
    // Z_ENT in a new store: roots in name order, each followed by its subentities (depth first).
    int64_t entityNumber() const { return number_; }
    // "Z" + upper-cased name of the root entity.
    std::string tableName() const;

    // Own and inherited properties, superentity's first.
    const std::vector<NSAttributeDescription>& attributes() const { return attributes_; }
    const std::vector<NSRelationshipDescription>& relationships() const { return relationships_; }
    const std::vector<NSFetchIndexDescription>& fetchIndexes() const { return fetchIndexes_; }

    const NSAttributeDescription* attributeNamed(std::string_view name) const;
    const NSRelationshipDescription* relationshipNamed(std::string_view name) const;
    // Index into attributes() / relationships(), or -1.
    int attributeIndex(std::string_view name) const;
    int relationshipIndex(std::string_view name) const;
    // This entity and every entity below it (for fetches of a superentity).
    std::vector<const NSEntityDescription*> selfAndDescendants() const;
    // Whether `other` is this entity or one below it.
    bool isKindOfEntity(const NSEntityDescription* other) const;

private:
    friend class NSManagedObjectModel;
    std::string name_;
    std::string className_;
    std::string superName_;
    bool abstract_ = false;
    const NSEntityDescription* super_ = nullptr;
    std::vector<const NSEntityDescription*> subentities_;
    int64_t number_ = 0;
    std::vector<NSAttributeDescription> attributes_;
    std::vector<NSRelationshipDescription> relationships_;
    std::vector<NSFetchIndexDescription> fetchIndexes_;
    // Looked up by any string view, without making a string of the key first.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> attributeIndex_;
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> relationshipIndex_;
};

class NSManagedObjectModel {
public:
    // Loads the model at a `.momd` directory (its `<Name>.mom`, else `contents`) or at a model file.
    // Never null: a model that cannot be read is returned with isValid() false.
    static std::shared_ptr<const NSManagedObjectModel> modelWithContentsOfURL(const std::string& url);
    static std::shared_ptr<const NSManagedObjectModel> modelWithXML(std::string_view xml);

    bool isValid() const { return error_.empty(); }
    const std::string& loadError() const { return error_; }

    // In the model's order (by name).
    const std::vector<std::unique_ptr<NSEntityDescription>>& entities() const { return entities_; }
    const NSEntityDescription* entityNamed(std::string_view name) const;
    // Configuration names in the order they are declared.
    std::vector<std::string> configurations() const;
    // The entities of a configuration; no name (or an unknown one: nothing) means all entities.
    std::vector<const NSEntityDescription*> entitiesForConfiguration(const std::optional<std::string>& name) const;
    // A hash of each entity's stored shape, kept in the store's metadata.
    std::map<std::string, std::string> entityVersionHashesByName() const;

private:
    std::string load(std::string_view xml);
    // Links and checks what the entities name of each other; the steps run in this order.
    std::string resolve();
    std::string linkInheritance();
    void numberEntities();
    std::string inheritProperties();
    std::string linkRelationships();
    void nameColumns();
    std::string checkReferences();

    std::string error_;
    std::vector<std::unique_ptr<NSEntityDescription>> entities_;
    std::vector<std::pair<std::string, std::vector<std::string>>> configurations_;
};

}  // namespace coredata
