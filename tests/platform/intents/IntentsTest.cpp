#include "platform/intents/INExtension.h"
#include "platform/intents/INIntent.h"
#include "platform/intents/INIntentResponse.h"
#include "platform/intents/INObject.h"
#include "platform/intents/INObjectCollection.h"
#include "platform/intents/INObjectResolutionResult.h"

#include <gtest/gtest.h>

using foundation::PropertyList;
using intents::INObject;

namespace {

class SampleIntent : public intents::INIntent {
public:
    std::string intentClassName() const override { return "SampleIntent"; }
};

// A typed result as generated classes make them, over the untyped factories.
class SampleResolution : public intents::INObjectResolutionResult {
public:
    static SampleResolution success(std::shared_ptr<INObject> o) { return SampleResolution(successWithResolvedObject(o)); }
    static SampleResolution choose(std::vector<std::shared_ptr<INObject>> o) {
        return SampleResolution(disambiguationWithObjectsToDisambiguate(o));
    }
    static SampleResolution confirm(std::shared_ptr<INObject> o) {
        return SampleResolution(confirmationRequiredWithObjectToConfirm(o));
    }

private:
    explicit SampleResolution(intents::INObjectResolutionResult r) : intents::INObjectResolutionResult(std::move(r)) {}
};

}  // namespace

TEST(INObject, ArchivesRoundTrip) {
    const INObject cases[] = {
        INObject(std::string("carbs"), "Kohlenhydrate"),
        INObject(std::string("x"), "", std::string("ex")),
        INObject(std::nullopt, "No identifier"),
    };
    for (const INObject& o : cases) {
        const INObject back(o.encode());
        EXPECT_EQ(back.identifier(), o.identifier());
        EXPECT_EQ(back.displayString(), o.displayString());
        EXPECT_EQ(back.pronunciationHint(), o.pronunciationHint());
    }
    EXPECT_TRUE(INObject::supportsSecureCoding());
    const INObject broken(PropertyList(std::string("not a dictionary")));
    EXPECT_EQ(broken.identifier(), std::nullopt);
    EXPECT_EQ(broken.displayString(), "");
}

TEST(INIntent, ParametersMayBeUnset) {
    SampleIntent intent;
    EXPECT_EQ(intent.valueForParameter("type"), nullptr);
    auto value = std::make_shared<INObject>(std::string("fat"), "Fat");
    intent.setValueForParameter("type", value);
    EXPECT_EQ(intent.valueForParameter("type"), value);
    intent.setValueForParameter("type", nullptr);
    EXPECT_EQ(intent.valueForParameter("type"), nullptr);

    intents::INExtension extension;
    EXPECT_EQ(extension.handlerForIntent(intent), &extension);
}

TEST(INObjectResolutionResult, KindsAndValues) {
    auto a = std::make_shared<INObject>(std::string("a"), "A");
    auto b = std::make_shared<INObject>(std::string("b"), "B");
    EXPECT_EQ(SampleResolution::success(a).kind(), intents::INObjectResolutionResult::Kind::success);
    EXPECT_EQ(SampleResolution::success(a).resolvedObject(), a);
    auto choose = SampleResolution::choose({a, b});
    EXPECT_EQ(choose.kind(), intents::INObjectResolutionResult::Kind::disambiguation);
    EXPECT_EQ(choose.objectsToDisambiguate(), (std::vector<std::shared_ptr<INObject>>{a, b}));
    EXPECT_EQ(SampleResolution::confirm(b).kind(), intents::INObjectResolutionResult::Kind::confirmationRequired);
    EXPECT_EQ(SampleResolution::confirm(b).resolvedObject(), b);
    EXPECT_EQ(intents::INObjectResolutionResult::needsValue().kind(), intents::INObjectResolutionResult::Kind::needsValue);

    auto collection = intents::INObjectCollection<INObject>::initWithItems({b, a});
    EXPECT_EQ(collection.allItems(), (std::vector<std::shared_ptr<INObject>>{b, a}));
}
