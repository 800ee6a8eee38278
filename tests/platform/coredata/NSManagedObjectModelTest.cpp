/*
 * Tests how a model is built from XML or from a .momd bundle: its entities, properties,
 * relationships and configurations, and the refusals. A model that cannot describe a store must
 * still come back as an object, reporting isValid false and a non-empty loadError. Entities are
 * numbered with each parent before its subentities. Subentities share their root's table, and a
 * sibling's clashing column gets a numbered name. A transient attribute may have no type. Several
 * tests open a store through the testmodel helpers to check that the model drives the table
 * layout, the fetches and what is saved.
 */
#include "TestStore.h"

using namespace coredata;

TEST(ManagedObjectModel, EntitiesPropertiesAndConfigurations) {
    testmodel::TempDir dir;
    auto model = testmodel::loadModel(dir);
    // The ASSERT stops the test here because every check below dereferences entities of the model;
    // loadError is only streamed as the failure message.
    ASSERT_TRUE(model->isValid()) << model->loadError();
    std::vector<std::string> names;
    // Pairing each name with its entityNumber lets one comparison check both the order of
    // entities() and the numbering, which starts at 1.
    for (const auto& e : model->entities()) names.push_back(e->name() + "=" + std::to_string(e->entityNumber()));
    EXPECT_EQ(names, (std::vector<std::string>{"Day=1", "Food=2", "Image=3", "Meal=4"}));
    const NSEntityDescription* meal = model->entityNamed("Meal");
    ASSERT_NE(meal, nullptr);
    // The table name is Z followed by the upper-cased entity name: Meal gives ZMEAL.
    EXPECT_EQ(meal->tableName(), "ZMEAL");
    EXPECT_EQ(meal->attributeNamed("quantity")->attributeType, NSAttributeType::NSFloatAttributeType);
    const NSRelationshipDescription* day = meal->relationshipNamed("day");
    ASSERT_NE(day, nullptr);
    // destinationEntity and inverseRelationship are pointers into the same model, so identity is
    // compared rather than names.
    EXPECT_EQ(day->destinationEntity, model->entityNamed("Day"));
    EXPECT_EQ(day->inverseRelationship, model->entityNamed("Day")->relationshipNamed("meals"));
    EXPECT_EQ(model->entityNamed("Day")->relationshipNamed("meals")->deleteRule, NSDeleteRule::NSCascadeDeleteRule);
    EXPECT_EQ(model->configurations(), (std::vector<std::string>{"Cloud", "Local"}));
    EXPECT_EQ(model->entitiesForConfiguration("Local").size(), 1u);
    // std::nullopt stands for no configuration and yields all 4 entities, while an unknown
    // configuration name yields an empty list rather than an error.
    EXPECT_EQ(model->entitiesForConfiguration(std::nullopt).size(), 4u);
    EXPECT_TRUE(model->entitiesForConfiguration("Elsewhere").empty());
    // The model file may also be named `contents`, or given directly.
    std::filesystem::rename(dir.file("Test.momd/Test.mom"), dir.file("Test.momd/contents"));
    EXPECT_TRUE(NSManagedObjectModel::modelWithContentsOfURL(dir.file("Test.momd"))->isValid());
    // A URL naming the model file itself also loads, without going through the .momd directory.
    EXPECT_TRUE(NSManagedObjectModel::modelWithContentsOfURL(dir.file("Test.momd/contents"))->isValid());
}

TEST(ManagedObjectModel, SubentitiesShareTheirRootsTable) {
    // Weight names Record as its parentEntity, so it inherits uuid and is stored in Record's
    // table.
    auto model = NSManagedObjectModel::modelWithXML(R"(<model>
        <entity name="Record"><attribute name="uuid" attributeType="String"/></entity>
        <entity name="Weight" parentEntity="Record"><attribute name="kg" attributeType="Double"/></entity>
        </model>)");
    ASSERT_TRUE(model->isValid()) << model->loadError();
    const auto* weight = model->entityNamed("Weight");
    EXPECT_EQ(weight->superentity(), model->entityNamed("Record"));
    // A subentity's table is its root's, ZRECORD, and not one named after Weight.
    EXPECT_EQ(weight->tableName(), "ZRECORD");
    EXPECT_NE(weight->attributeNamed("uuid"), nullptr);  // inherited
    // This is called on the parent with the subentity as its argument, and must be true.
    EXPECT_TRUE(model->entityNamed("Record")->isKindOfEntity(weight));

    // The description needs a path, but setType then switches it to the in-memory store type.
    NSPersistentStoreDescription d("/dev/null");
    d.setType(NSInMemoryStoreType);
    auto o = testmodel::open(model, {d});
    auto ctx = o.context();
    ctx->insertNewObjectForEntityForName("Record")->setString("uuid", "r");
    auto w = ctx->insertNewObjectForEntityForName("Weight");
    w->setString("uuid", "w");
    w->setNumber("kg", foundation::NSNumber::withDouble(80));
    ASSERT_TRUE(ctx->save());
    // reset drops the objects the context holds, so the fetches below read back what was saved
    // rather than returning the inserted instances.
    ctx->reset();
    // The Record fetch counts one Record and one Weight, 2 rows in all, because rows of
    // subentities are included.
    EXPECT_EQ(ctx->executeFetchRequest(NSFetchRequest("Record")).size(), 2u);
    auto weights = ctx->executeFetchRequest(NSFetchRequest("Weight"));
    ASSERT_EQ(weights.size(), 1u);
    // The row comes back as a Weight whose entity() is the model's own description, so the store
    // tells kinds apart within the shared table.
    EXPECT_EQ(&weights[0]->entity(), weight);
    EXPECT_EQ(weights[0]->numberForKey("kg").doubleValue(), 80);
}

TEST(ManagedObjectModel, ModelsThatCannotDescribeAStoreFailToLoad) {
    // Each pair is a label for SCOPED_TRACE and XML that must fail. The cases cover malformed XML,
    // XML features refused outright (declared or unknown entities, NUL references, deep nesting,
    // trailing content) and model rules such as duplicate names, unresolved destinations or
    // parents, to-many without inverse, many-to-many, inheritance cycles and indexes or
    // configurations naming nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"not XML", "<model><entity name=\"A\">"},
        {"wrong root", "<store/>"},
        {"mismatched tags", "<model><entity name=\"A\"></model></entity>"},
        {"unknown type", R"(<model><entity name="A"><attribute name="x" attributeType="Color"/></entity></model>)"},
        {"entity twice", R"(<model><entity name="A"/><entity name="A"/></model>)"},
        {"property twice",
         R"(<model><entity name="A"><attribute name="x" attributeType="String"/><attribute name="x" attributeType="Date"/></entity></model>)"},
        {"unknown destination", R"(<model><entity name="A"><relationship name="b" destinationEntity="B"/></entity></model>)"},
        {"to-many without inverse",
         R"(<model><entity name="A"><relationship name="bs" destinationEntity="B" toMany="YES"/></entity><entity name="B"/></model>)"},
        {"many-to-many",
         R"(<model><entity name="A"><relationship name="bs" destinationEntity="B" inverseName="as" toMany="YES"/></entity>
            <entity name="B"><relationship name="as" destinationEntity="A" inverseName="bs" toMany="YES"/></entity></model>)"},
        {"unknown parent", R"(<model><entity name="A" parentEntity="Z"/></model>)"},
        {"inheritance cycle", R"(<model><entity name="A" parentEntity="B"/><entity name="B" parentEntity="A"/></model>)"},
        {"index on nothing",
         R"(<model><entity name="A"><fetchIndex name="i"><fetchIndexElement property="q"/></fetchIndex></entity></model>)"},
        {"configuration of nothing", R"(<model><configuration name="C"><memberEntity name="Q"/></configuration></model>)"},
        {"invalid UTF-8 in a name", "<model><entity name=\"Caf\xE9\"/></model>"},
        {"invalid UTF-8 in a comment", "<model><!-- \xC3\x28 --><entity name=\"A\"/></model>"},
        {"invalid UTF-8 declared as UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><model><entity name=\"\xFF\"/></model>"},
        {"a declared entity", "<!DOCTYPE model [<!ENTITY e \"A\">]><model><entity name=\"&e;\"/></model>"},
        {"an unknown entity", "<model><entity name=\"&e;\"/></model>"},
        {"a NUL reference", "<model><entity name=\"A&#0;\"/></model>"},
        {"nested too deeply", [] {
             // The string is static so that the pointer returned by c_str() outlives the lambda
             // and stays valid while the array is in use. The 100 nested x elements inside model
             // make a depth of 101, which must be refused.
             static std::string deep = "<model>" + std::string(100, ' ');
             for (int i = 0; i < 100; ++i) deep += "<x>";
             for (int i = 0; i < 100; ++i) deep += "</x>";
             deep += "</model>";
             return deep.c_str();
         }()},
        {"content after the root", "<model/><model/>"},
    };
    for (const auto& [what, xml] : cases) {
        SCOPED_TRACE(what);
        // modelWithXML is expected to return an object even for bad input; failure shows only
        // through isValid and loadError.
        auto model = NSManagedObjectModel::modelWithXML(xml);
        EXPECT_FALSE(model->isValid());
        EXPECT_FALSE(model->loadError().empty());
    }
}

// Whatever XML allows around the elements reads as before: comments, processing instructions, a
// document type, text, character references and an encoding the declaration names.
TEST(ManagedObjectModel, ModelXMLReadsInEveryFormXMLAllows) {
    // Each pair is an input and the single entity name it must yield, compared as UTF-8 bytes. The
    // input declaring ISO-8859-1 must give the same bytes as the row above it, which is already
    // UTF-8.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<?xml version="1.0" encoding="UTF-8"?><!DOCTYPE model><!-- note --><model><?pi x?><entity name="Day"/></model>)", "Day"},
        {"<model>\n  text <![CDATA[<entity name=\"No\"/>]]>\n  <entity name='Day'></entity>\n</model>\n", "Day"},
        {R"(<model><entity name="Caf&#233;&#x20AC;&amp;&lt;&quot;"/></model>)", "Caf\xC3\xA9\xE2\x82\xAC&<\""},
        {"<model><entity name=\"Caf\xC3\xA9\"/></model>", "Caf\xC3\xA9"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><model><entity name=\"Caf\xE9\"/></model>", "Caf\xC3\xA9"},
        {"\xEF\xBB\xBF<model><entity name=\"Day\"/></model>", "Day"},
    };
    for (const auto& [xml, name] : cases) {
        SCOPED_TRACE(xml);
        auto model = NSManagedObjectModel::modelWithXML(xml);
        ASSERT_TRUE(model->isValid()) << model->loadError();
        // Exactly one entity is expected: the CDATA case shows that markup inside CDATA is read as
        // text, not as an element.
        ASSERT_EQ(model->entities().size(), 1u);
        EXPECT_EQ(model->entities()[0]->name(), name);
    }
    // A model file that is not valid UTF-8 is refused, and its error names the file.
    testmodel::TempDir dir;
    testmodel::writeModel(dir, "<model><entity name=\"Day\xFF\"/></model>");
    auto model = NSManagedObjectModel::modelWithContentsOfURL(dir.file("Test.momd"));
    EXPECT_FALSE(model->isValid());
    // Searching for Test.mom also matches a message that mentions only Test.momd, so this check
    // accepts either name.
    EXPECT_NE(model->loadError().find("Test.mom"), std::string::npos) << model->loadError();
}

TEST(ManagedObjectModel, TheAppsModelInTheBundleLoads) {
    // The app's compiled model is read from the build tree, so this test needs the build to have
    // placed Jusk.momd under tests there.
    auto model = NSManagedObjectModel::modelWithContentsOfURL(std::string(JUSK_BINARY_DIR) + "/tests/Jusk.momd");
    ASSERT_TRUE(model->isValid()) << model->loadError();
    EXPECT_NE(model->entityNamed("JuskMeal"), nullptr);
    EXPECT_FALSE(model->entitiesForConfiguration("Cloud").empty());
    EXPECT_FALSE(model->entitiesForConfiguration("Local").empty());
}

TEST(ManagedObjectModel, EntitiesAreNumberedWithEachParentBeforeTheEntitiesBelowIt) {
    struct Case {
        const char* what;
        // Only the entity elements are given; the loop wraps them in a model element.
        const char* entities;  // the <entity> elements
        std::vector<std::string> numbered;
    };
    // In the second case the roots are Atlas and Zone, numbered 1 and 2 by name, and Zone's
    // subentities follow as Continent=3 and Country=4. In the third case the roots are A=1 and
    // Z=2. Z's subentities are taken depth first: B=3, B's own subentity Y=4, then C=5.
    const Case cases[] = {
        {"no parents: by name", R"(<entity name="B"/><entity name="C"/><entity name="A"/>)", {"A=1", "B=2", "C=3"}},
        {"a parent named after its subentities",
         R"(<entity name="Zone"/><entity name="Country" parentEntity="Zone"/><entity name="Continent" parentEntity="Zone"/>
            <entity name="Atlas"/>)",
         {"Atlas=1", "Continent=3", "Country=4", "Zone=2"}},
        {"two levels, depth first",
         R"(<entity name="A"/><entity name="B" parentEntity="Z"/><entity name="Y" parentEntity="B"/>
            <entity name="C" parentEntity="Z"/><entity name="Z"/>)",
         {"A=1", "B=3", "C=5", "Y=4", "Z=2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = NSManagedObjectModel::modelWithXML(std::string("<model>") + c.entities + "</model>");
        ASSERT_TRUE(model->isValid()) << model->loadError();
        std::vector<std::string> numbered;
        // entities() stays in name order while the numbers follow the tree, so the expected lists
        // are sorted by name with their numbers out of order.
        for (const auto& e : model->entities()) {
            numbered.push_back(e->name() + "=" + std::to_string(e->entityNumber()));
            if (e->superentity()) {
                // Each parent must carry a smaller number than any of its subentities.
                EXPECT_LT(e->superentity()->entityNumber(), e->entityNumber()) << e->name();
            }
        }
        EXPECT_EQ(numbered, c.numbered);
    }
}

TEST(ManagedObjectModel, SubentitiesInheritTheirParentsColumnsAndSiblingsDoNotShareOne) {
    auto model = NSManagedObjectModel::modelWithXML(R"(<model>
        <entity name="Zone"><attribute name="name" attributeType="String" optional="YES"/></entity>
        <entity name="Country" parentEntity="Zone"><attribute name="code" attributeType="Integer 32" optional="YES"/></entity>
        <entity name="Continent" parentEntity="Zone"><attribute name="code" attributeType="String" optional="YES"/>
            <attribute name="NAME" attributeType="String" optional="YES"/></entity>
        </model>)");
    ASSERT_TRUE(model->isValid()) << model->loadError();
    // Zone's name gives ZNAME in all three entities, since subentities inherit the parent's
    // column. Continent, which sorts and is numbered before Country, keeps ZCODE, so Country's
    // code becomes ZCODE1. Continent's NAME upper-cases to ZNAME, which is already taken, so it
    // becomes ZNAME1.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"Zone", "name", "ZNAME"},          {"Continent", "name", "ZNAME"},   {"Country", "name", "ZNAME"},
        {"Continent", "code", "ZCODE"},     {"Continent", "NAME", "ZNAME1"},  {"Country", "code", "ZCODE1"},
    };
    for (const auto& [entity, attribute, column] : cases) {
        SCOPED_TRACE(std::string(entity) + "." + attribute);
        EXPECT_EQ(model->entityNamed(entity)->attributeNamed(attribute)->columnName, column);
    }
}

TEST(ManagedObjectModel, APropertyIsOptionalOnlyWhereTheModelSaysSo) {
    // The empty mark leaves the optional attribute out, which must make the property required.
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {R"(optional="YES")", true},
        {R"(optional="NO")", false},
    };
    for (const auto& [mark, optional] : cases) {
        SCOPED_TRACE(mark);
        // The same mark goes on both attribute x and the to-one relationship b, so one rule is
        // checked for attributes and relationships alike. B's inverse is written optional in every
        // case.
        auto model = NSManagedObjectModel::modelWithXML(std::string(R"(<model><entity name="A">
            <attribute name="x" attributeType="String" )") + mark + R"(/>
            <relationship name="b" destinationEntity="B" inverseName="as" )" + mark + R"(/></entity>
            <entity name="B"><relationship name="as" destinationEntity="A" inverseName="b" toMany="YES" optional="YES"/></entity>
            </model>)");
        ASSERT_TRUE(model->isValid()) << model->loadError();
        EXPECT_EQ(model->entityNamed("A")->attributeNamed("x")->optional, optional);
        EXPECT_EQ(model->entityNamed("A")->relationshipNamed("b")->optional, optional);
    }
}

TEST(ManagedObjectModel, UnsupportedKindsOfPropertyAreRefusedByName) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(<model><entity name="A"><attribute name="colour" attributeType="Transformable"
             valueTransformerName="NSSecureUnarchiveFromData" optional="YES"/></entity></model>)",
         "transformable"},
        {R"(<model><entity name="A"><relationship name="bs" destinationEntity="B" inverseName="as" toMany="YES"/></entity>
            <entity name="B"><relationship name="as" destinationEntity="A" inverseName="bs" toMany="YES"/></entity></model>)",
         "many-to-many"},
    };
    for (const auto& [xml, named] : cases) {
        SCOPED_TRACE(named);
        auto model = NSManagedObjectModel::modelWithXML(xml);
        EXPECT_FALSE(model->isValid());
        // The error must name the kind in lowercase, e.g. transformable, even though the XML
        // spells the type Transformable.
        EXPECT_NE(model->loadError().find(named), std::string::npos) << model->loadError();
    }
}

TEST(ManagedObjectModel, TheAppsModelLeavesEveryPropertyOptional) {
    // The host app leaves any value out, and the widgets read absent values as nothing.
    auto model = NSManagedObjectModel::modelWithContentsOfURL(std::string(JUSK_BINARY_DIR) + "/tests/Jusk.momd");
    ASSERT_TRUE(model->isValid()) << model->loadError();
    for (const auto& e : model->entities()) {
        // The entity and property names are streamed so that a failure points at the property that
        // is not optional.
        for (const auto& a : e->attributes()) EXPECT_TRUE(a.optional) << e->name() << "." << a.name;
        for (const auto& r : e->relationships()) EXPECT_TRUE(r.optional) << e->name() << "." << r.name;
    }
}

// The editor writes a transient attribute of the undefined type with no attributeType at all. A
// transient attribute needs no type, since nothing of it is stored; a stored one does.
TEST(ManagedObjectModel, OnlyAStoredAttributeNeedsAType) {
    struct Case {
        const char* attribute;  // the <attribute> element of entity A
        // When a type is given, the model must load with that attributeType; std::nullopt means
        // the model must be refused.
        std::optional<NSAttributeType> type;  // nothing: the model is refused
    } cases[] = {
        {R"(<attribute name="x" optional="YES" transient="YES"/>)", NSAttributeType::NSUndefinedAttributeType},
        {R"(<attribute name="x" attributeType="Undefined" transient="YES"/>)", NSAttributeType::NSUndefinedAttributeType},
        {R"(<attribute name="x" attributeType="Color" transient="YES"/>)", NSAttributeType::NSUndefinedAttributeType},
        {R"(<attribute name="x" attributeType="String" optional="YES" transient="YES"/>)",
         NSAttributeType::NSStringAttributeType},
        {R"(<attribute name="x" optional="YES"/>)", std::nullopt},
        {R"(<attribute name="x" optional="YES" transient="NO"/>)", std::nullopt},
        {R"(<attribute name="x" attributeType="Undefined" optional="YES"/>)", std::nullopt},
        {R"(<attribute name="x" attributeType="" optional="YES"/>)", std::nullopt},
        {R"(<attribute optional="YES" transient="YES"/>)", std::nullopt},  // no name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        auto model = NSManagedObjectModel::modelWithXML(std::string(R"(<model><entity name="A">)") + c.attribute +
                                                        "</entity></model>");
        // Whether the model loads must match whether the case expects a type. An unknown type such
        // as Color is accepted only on a transient attribute, where it reads as undefined.
        ASSERT_EQ(model->isValid(), c.type.has_value()) << model->loadError();
        if (!c.type) {
            // Every refusal must mention type in loadError, including the case where the attribute
            // has no name.
            EXPECT_NE(model->loadError().find("type"), std::string::npos) << model->loadError();
            continue;
        }
        const NSAttributeDescription* x = model->entityNamed("A")->attributeNamed("x");
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->attributeType, *c.type);
        // All the accepted cases are transient, and the flag must be kept.
        EXPECT_TRUE(x->transient);
    }

    // A store opens on such a model: the untyped attribute keeps whatever it is given while the
    // object lives, and the file has no column for it.
    testmodel::TempDir dir;
    auto model = NSManagedObjectModel::modelWithXML(R"(<model><entity name="Food">
        <attribute name="name" attributeType="String" optional="YES"/>
        <attribute name="scratch" optional="YES" transient="YES"/>
        </entity></model>)");
    ASSERT_TRUE(model->isValid()) << model->loadError();
    const std::string file = dir.file("Foods.sqlite");
    {
        auto o = testmodel::open(model, {NSPersistentStoreDescription(file)});
        // open gives one error slot per description, and an empty slot means that store opened.
        ASSERT_EQ(o.errors.size(), 1u);
        ASSERT_FALSE(o.errors[0]) << o.errors[0]->description();
        auto food = o.context()->insertNewObjectForEntityForName("Food");
        food->setString("name", "Egg");
        // The untyped scratch attribute takes a number, a string and data in turn, and each one
        // reads back equal.
        const AttributeValue values[] = {AttributeValue(foundation::NSNumber::withDouble(1.5)),
                                         AttributeValue(std::string("boiled")), AttributeValue(NSData{1, 2, 3})};
        for (const auto& value : values) {
            EXPECT_TRUE(food->setValue(value, "scratch"));
            EXPECT_EQ(food->valueForKey("scratch"), value);
        }
        NSError error;
        // The save must succeed although scratch holds a value and has no type.
        ASSERT_TRUE(o.context()->save(&error)) << error.description();
    }
    // o goes out of scope before the raw reads, so they see what the save wrote.
    testmodel::RawDB raw(file);
    EXPECT_EQ(raw.rows("SELECT ZNAME FROM ZFOOD"), (std::vector<std::vector<std::string>>{{"Egg"}}));
    EXPECT_TRUE(raw.rows("SELECT name FROM pragma_table_info('ZFOOD') WHERE name LIKE '%SCRATCH%'").empty());
    auto reopened = testmodel::open(model, {NSPersistentStoreDescription(file)});
    auto foods = reopened.context()->executeFetchRequest(NSFetchRequest("Food"));
    ASSERT_EQ(foods.size(), 1u);
    EXPECT_EQ(foods[0]->stringForKey("name"), "Egg");
    // After reopening, scratch reads as an empty AttributeValue, since none of its value was
    // stored.
    EXPECT_EQ(foods[0]->valueForKey("scratch"), AttributeValue());
}
