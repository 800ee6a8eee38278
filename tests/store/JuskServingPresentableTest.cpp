#include "platform/foundation/AppLocalization.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/TextEncoding.h"
#include "store/JuskServingPresentable.h"
#include "tests/support/Mutations.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

using foundation::LogCapture;
using foundation::NSNumber;
using Serving = JuskServingPresentable;

namespace {

const char* const kNumberKeys[] = {
    "calcium", "calories", "carbohydrate", "cholesterol", "fat", "fiber", "serving_id", "iron",
    "metric_serving_amount", "monounsaturated_fat", "number_of_units", "polyunsaturated_fat", "potassium",
    "protein", "saturated_fat", "sodium", "sugar", "trans_fat", "vitamin_a", "vitamin_c", "vitamin_d",
    "sugar_alcohols", "added_sugar", "order_id"};
const char* const kTextKeys[] = {
    "measurement_description", "measurement_description_single", "measurement_description_few",
    "measurement_description_other", "measurement_description_extra", "metric_serving_unit", "serving_description"};

Serving::Ptr parse(const std::string& text) {
    auto s = Serving::initWithJSONString(text);
    EXPECT_TRUE(s) << text;
    return s;
}

}  // namespace

TEST(JuskServingPresentable, TolerantNumbers) {
    struct Case { nlohmann::json value; NSNumber expected; };
    const Case cases[] = {
        {250, NSNumber::withInteger(250)},
        {-3, NSNumber::withInteger(-3)},
        {12.5, NSNumber::withDouble(12.5)},
        {true, NSNumber::withBool(true)},
        {false, NSNumber::withBool(false)},
        {"250", NSNumber::withDouble(250)},
        {"12.5g", NSNumber::withDouble(12.5)},
        {"  -4.5e1kcal", NSNumber::withDouble(-45)},
        {"+.5", NSNumber::withDouble(0.5)},
        {"7.", NSNumber::withDouble(7)},
        {"3e", NSNumber::withDouble(3)},
        {"1,5", NSNumber::withDouble(1)},
        {"abc", NSNumber::withDouble(0)},
        {"", NSNumber::withDouble(0)},
        {".", NSNumber::withDouble(0)},
        {"-", NSNumber::withDouble(0)},
        {"0x1A", NSNumber::withDouble(0)},
        {"inf", NSNumber::withDouble(0)},
        {"1e-999", NSNumber::withDouble(0)},
        {nullptr, NSNumber()},
        {nlohmann::json::array({1}), NSNumber()},
        {nlohmann::json::object({{"a", 1}}), NSNumber()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const nlohmann::json dict = {{"calories", c.value}};
        EXPECT_EQ(Serving::safeNumberForKey("calories", dict), c.expected);
        EXPECT_EQ(Serving::initWithDictionary(dict)->calories(), c.expected);
    }
    EXPECT_EQ(Serving::safeNumberForKey("calories", nlohmann::json::object()), NSNumber());
    EXPECT_EQ(Serving::safeNumberForKey("calories", {{"calories", "1e999"}}).doubleValue(), INFINITY);
    // Built by appending: "-" + text inserts at the front, which g++ 12 misreads as an overlapping
    // copy (-Wrestrict) once it is inlined.
    std::string hugeNegative(1, '-'), tiny = "0.";
    hugeNegative.append(400, '9');
    tiny.append(400, '0').append("1");
    EXPECT_EQ(Serving::safeNumberForKey("calories", {{"calories", hugeNegative}}).doubleValue(), -INFINITY);
    EXPECT_EQ(Serving::safeNumberForKey("calories", {{"calories", tiny}}).doubleValue(), 0.0);
}

TEST(JuskServingPresentable, TolerantTexts) {
    struct Case { nlohmann::json value; std::optional<std::string> expected; };
    const Case cases[] = {
        {"slice", "slice"}, {"", ""}, {2, "2"}, {-7, "-7"}, {2.5, "2.5"}, {250.0, "250"},
        {true, "1"}, {false, "0"}, {nullptr, std::nullopt}, {nlohmann::json::array(), std::nullopt},
        {nlohmann::json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(Serving::safeStringForKey("serving_description", {{"serving_description", c.value}}), c.expected);
    }
}

TEST(JuskServingPresentable, ReadsEveryMemberAndIgnoresOthers) {
    nlohmann::json dict = {{"unknown", 5}, {"uuid", "U"}, {"serving_url", "x"}};
    for (const char* k : kNumberKeys) dict[k] = std::string(k).size();
    for (const char* k : kTextKeys) dict[k] = std::string("t-") + k;
    auto s = Serving::initWithDictionary(dict);
    auto back = s->toDictionary();
    EXPECT_EQ(back.size(), 31u);
    for (const char* k : kNumberKeys) EXPECT_EQ(back[k], std::string(k).size()) << k;
    for (const char* k : kTextKeys) EXPECT_EQ(back[k], std::string("t-") + k) << k;
    EXPECT_EQ(s->identifier().integerValue(), 10);  // "serving_id"
    EXPECT_EQ(s->orderID().integerValue(), 8);      // "order_id"
    EXPECT_FALSE(s->uuid());
    EXPECT_FALSE(s->servingUrl());
    EXPECT_FALSE(s->isCustomEntity());
    EXPECT_FALSE(s->isEmptyServing());
}

TEST(JuskServingPresentable, EmptyObjectIsNotTheEmptyServing) {
    auto s = parse("{}");
    EXPECT_FALSE(s->isEmptyServing());
    EXPECT_FALSE(s->numberOfUnits());
    auto all = s->toDictionary();
    ASSERT_EQ(all.size(), 31u);
    for (const auto& [key, value] : all.items()) EXPECT_TRUE(value.is_null()) << key;
}

TEST(JuskServingPresentable, EmptyServingWritesZerosAndNulls) {
    auto e = Serving::createEmptyServingPresentable();
    EXPECT_TRUE(e->isEmptyServing());
    EXPECT_EQ(e->isCustomEntity(), NSNumber::withInteger(0));
    EXPECT_FALSE(e->uuid());
    EXPECT_FALSE(e->servingUrl());
    auto d = e->toDictionary();
    ASSERT_EQ(d.size(), 31u);
    for (const char* k : kNumberKeys) {
        const std::string key = k;
        if (key == "serving_id" || key == "order_id") EXPECT_TRUE(d[key].is_null()) << key;
        else if (key == "number_of_units") EXPECT_EQ(d[key], 1);
        else EXPECT_EQ(d[key], 0) << key;
    }
    for (const char* k : kTextKeys) EXPECT_TRUE(d[k].is_null()) << k;
}

TEST(JuskServingPresentable, MixedKindsAndRoundTrip) {
    auto s = parse(R"({"calories": "250", "serving_description": 2, "fat": null, "protein": [1, 2],
                      "carbohydrate": "abc", "fiber": true, "number_of_units": 1})");
    EXPECT_EQ(s->calories(), NSNumber::withDouble(250));
    EXPECT_EQ(s->servingDescription(), "2");
    EXPECT_FALSE(s->fat());
    EXPECT_FALSE(s->protein());
    EXPECT_EQ(s->carbohydrate(), NSNumber::withDouble(0));
    EXPECT_EQ(s->fiber(), NSNumber::withBool(true));

    s->setUuid("U-1");
    s->setServingUrl("https://example.invalid/s");
    s->setIsCustomEntity(NSNumber::withBool(true));
    auto text = s->toJSONString();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find(' '), std::string::npos);  // compact
    auto back = nlohmann::json::parse(*text);
    EXPECT_EQ(back.size(), 31u);
    EXPECT_TRUE(back["calories"].is_number());
    EXPECT_EQ(back["calories"], 250);
    EXPECT_EQ(back["fiber"], true);
    EXPECT_EQ(back["serving_description"], "2");
    for (const char* gone : {"uuid", "servingUrl", "serving_url", "isCustomEntity"}) EXPECT_FALSE(back.contains(gone));
    auto again = parse(*text);
    EXPECT_EQ(again->toDictionary(), s->toDictionary());
    EXPECT_FALSE(again->uuid());
}

TEST(JuskServingPresentable, UnreadableTextLogsAndGivesNothing) {
    const std::string inputs[] = {
        "", "not json", "{\"calories\": ", "{\"a\": \"\xff\"}", std::string(5000, '[') + std::string(5000, ']'),
        "42", "\"text\"", "[{\"calories\": 1}]",
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.substr(0, 30));
        LogCapture log;
        EXPECT_FALSE(Serving::initWithJSONString(input));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind("JSON parsing error: ", 0), 0u);
        EXPECT_GT(log.lines()[0].size(), std::string("JSON parsing error: ").size());
    }
    LogCapture log;
    auto huge = Serving::initWithJSONString(R"({"calories": 123456789012345678901234567890, "fat": -9223372036854775808})");
    ASSERT_TRUE(huge);
    EXPECT_DOUBLE_EQ(huge->calories().doubleValue(), 1.2345678901234568e29);
    EXPECT_EQ(huge->fat().integerValue(), std::numeric_limits<int64_t>::min());
    EXPECT_TRUE(log.lines().empty());
}

// Servings are read straight from the text when it has the usual shape, and through the JSON
// document otherwise; either way a text must give the servings that its document gives, member
// kinds included (an integer stays an integer, a real a real).
TEST(JuskServingPresentable, TextReadAsItsDocument) {
    const std::string objects[] = {
        R"({"calories": 250, "carbohydrate": 12.5, "serving_description": "1 slice"})",
        " \t\r\n{\"calories\":\"12.5g\",\"fat\":true,\"protein\":null,\"measurement_description\":42} \n",
        R"({"calories": 1, "calories": 2.5, "serving_description": "a", "serving_description": null})",
        R"({"serving_description": "tab\tquote\" slash\/ back\\ line\n\b\f\r", "order_id": -0, "fat": false})",
        "{\"measurement_description\": \"\xD0\xBB\xD0\xBE\xD0\xBC\xD1\x82\xD0\xB8\xD0\xBA \xF0\x9F\x8D\x9E caf\xC3\xA9\"}",
        R"({"sodium": -12e-1, "sugar": 1E2, "fiber": 0.0, "iron": 5e+0, "calcium": -0.0, "vitamin_a": 1.5e-320})",
        R"({"serving_id": 123456789012345678, "order_id": -123456789012345678, "metric_serving_unit": 7.25})",
        R"({"serving_id": 1234567890123456789, "order_id": 18446744073709551616, "iron": -9223372036854775809})",
        R"({"metric_serving_unit": "\u0067\u00e9", "unknown": {"nested": [1, {"a": null}]}, "calcium": [1]})",
        R"({"unknown": "left out", "potassium": "  -4.5e1mg", "serving_url": "x", "uuid": "y"})",
        "\xEF\xBB\xBF{\"calories\": 3}",
        std::string("{\"calories\": 1}\0 the parser stops at a zero byte", 48),
        "{}",
    };
    for (const auto& text : objects) {
        SCOPED_TRACE(text);
        LogCapture log;
        const auto served = Serving::initWithJSONString(text);
        ASSERT_TRUE(served);
        EXPECT_EQ(served->toDictionary().dump(), Serving::initWithDictionary(nlohmann::json::parse(text))->toDictionary().dump());
        EXPECT_TRUE(log.lines().empty());
    }

    const std::string lists[] = {
        "[]", " [ ] ", R"([{"serving_id": 1}, {"calories": "2", "calories": 3}, {}])",
        R"([{"serving_id": 1}, 5, null, {"fat": 2}])", R"([{"serving_id": 1}, [{"fat": 2}]])",
    };
    for (const auto& text : lists) {
        SCOPED_TRACE(text);
        std::vector<std::string> expected;
        for (const auto& element : nlohmann::json::parse(text))
            if (element.is_object()) expected.push_back(Serving::initWithDictionary(element)->toDictionary().dump());
        std::vector<std::string> got;
        for (const auto& s : Serving::createServingsFromJSON(text)) got.push_back(s->toDictionary().dump());
        EXPECT_EQ(got, expected);
    }

    // Texts that are not JSON are refused whatever their shape, as the document parser refuses them.
    const std::string invalid[] = {
        R"({"calories": 1,})", R"({"calories": 01})", R"({"calories": 1.})", R"({"calories": .5})",
        R"({"calories": +1})", R"({"calories": 1e})", R"({"calories": 1E400})", R"({"calories": NaN})",
        R"({"calories": tru})", R"({"calories": nulls})", R"({'calories': 1})", R"({"calories" 1})",
        R"({"calories": 1} x)", R"({"calories": 1}{})", R"({"a": "\x"})", "{\"a\": \"line\nbreak\"}",
        "{\"a\": \"\xC0\xAF\"}", "{\"a\": \"\xED\xA0\x80\"}", "{\"a\": \"\xF4\x90\x80\x80\"}", "{\"a\": \"\xE2\x82\"}",
        "{\"a\": 1", "{\"a\": \"open",
    };
    for (const auto& text : invalid) {
        SCOPED_TRACE(text);
        ASSERT_FALSE(nlohmann::json::accept(text));
        LogCapture log;
        EXPECT_FALSE(Serving::initWithJSONString(text));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(Serving::createServingsFromJSON("[" + text + "]").empty());
        EXPECT_FALSE(Serving::readsServingsQuietly("[" + text + "]"));
    }

    // Looking a list over promises a read without a log line, and the reader keeps the promise.
    EXPECT_TRUE(Serving::readsServingsQuietly(R"([{"serving_id": 1, "calories": 10.5, "serving_description": "1 slice"}])"));
    EXPECT_TRUE(Serving::readsServingsQuietly(R"([{"sodium": 123456789.1234567, "sugar": 1E2}, {}])"));
    EXPECT_FALSE(Serving::readsServingsQuietly(R"({"serving_id": 1})"));
    EXPECT_FALSE(Serving::readsServingsQuietly("[{\"calories\": 1}"));
    std::vector<std::string> looked(std::begin(lists), std::end(lists));
    for (const auto& text : objects) looked.push_back("[" + text + "]");
    for (const auto& text : looked) {
        SCOPED_TRACE(text);
        const bool quiet = Serving::readsServingsQuietly(text);
        LogCapture log;
        Serving::createServingsFromJSON(text);
        if (quiet) {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST(JuskServingPresentable, ServingLists) {
    {
        LogCapture log;
        EXPECT_TRUE(Serving::createServingsFromJSON(std::nullopt).empty());
        EXPECT_TRUE(Serving::createServingsFromJSON("[]").empty());
        EXPECT_TRUE(log.lines().empty());
    }
    for (const char* bad : {"not json", "", "{\"calories\": 1}"}) {
        SCOPED_TRACE(bad);
        LogCapture log;
        EXPECT_TRUE(Serving::createServingsFromJSON(std::string(bad)).empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind("Error parsing JSON: ", 0), 0u);
    }
    auto list = Serving::createServingsFromJSON(
        std::string(R"([{"serving_id": 1, "calories": 10}, 5, {"serving_id": "2"}, null, {}])"));
    ASSERT_EQ(list.size(), 3u);  // elements that are not objects are skipped
    EXPECT_EQ(list[0]->identifier(), NSNumber::withInteger(1));
    EXPECT_EQ(list[1]->identifier(), NSNumber::withDouble(2));
    EXPECT_FALSE(list[2]->identifier());

    auto text = Serving::createJSONFromServingsArray(list);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find('\n'), std::string::npos);  // pretty-printed
    auto back = Serving::createServingsFromJSON(*text);
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i]->toDictionary(), list[i]->toDictionary());
    EXPECT_EQ(Serving::createJSONFromServingsArray({}), "[]");
}

TEST(JuskServingPresentable, WritingFailuresAreLogged) {
    auto s = Serving::initWithDictionary({{"calories", "1e999"}});
    {
        LogCapture log;
        EXPECT_FALSE(s->toJSONString());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind("Error converting to JSON: ", 0), 0u);
    }
    {
        LogCapture log;
        auto bad = Serving::createEmptyServingPresentable();
        bad->setServingDescription(std::string("\xff\xfe"));
        EXPECT_FALSE(Serving::createJSONFromServingsArray({Serving::createEmptyServingPresentable(), bad}));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind("Ошибка при создании JSON: ", 0), 0u);
    }
}

TEST(JuskServingPresentable, NameAndAmountCopiesAndEditServings) {
    auto unit = Serving::initWithName("slice", NSNumber::withInteger(30));
    EXPECT_EQ(unit->servingDescription(), "slice");
    EXPECT_EQ(unit->measurementDescription(), "slice");
    EXPECT_EQ(unit->metricServingAmount(), NSNumber::withInteger(30));
    EXPECT_EQ(unit->metricServingUnit(), "g");
    EXPECT_FALSE(unit->numberOfUnits());
    EXPECT_FALSE(unit->calories());

    auto full = Serving::initWithDictionary({{"calories", 72}, {"potassium", 5}, {"order_id", 3}, {"serving_id", 9}});
    full->setUuid("U");
    full->setServingUrl("url");
    full->setIsEmptyServing(true);
    auto c = full->copy();
    EXPECT_NE(c, full);
    EXPECT_EQ(c->calories(), NSNumber::withInteger(72));
    EXPECT_EQ(c->potassium(), NSNumber::withInteger(5));
    EXPECT_EQ(c->identifier(), NSNumber::withInteger(9));
    EXPECT_EQ(c->servingUrl(), "url");
    EXPECT_FALSE(c->orderID());
    EXPECT_FALSE(c->uuid());
    EXPECT_FALSE(c->isEmptyServing());

    // An editable serving of the host app spells its potassium getter `potassum`.
    struct Edit : JuskServingPresentable {
        NSNumber potassum() const { return NSNumber::withInteger(44); }
    } edit;
    edit.setCalories(NSNumber::withDouble(1.5));
    edit.setOrderID(NSNumber::withInteger(2));
    edit.setMeasurementDescriptionFew(std::string("slices"));
    auto fromEdit = Serving::initWithEditServing(edit);
    EXPECT_EQ(fromEdit->potassium(), NSNumber::withInteger(44));
    EXPECT_EQ(fromEdit->calories(), NSNumber::withDouble(1.5));
    EXPECT_EQ(fromEdit->measurementDescriptionFew(), "slices");
    EXPECT_FALSE(fromEdit->orderID());
}

TEST(JuskServingPresentable, HundredQuantityServing) {
    testsupport::ScopedEnvironment environment;
    foundation::AppLocalization::setStringLookup([](const std::string& key, const std::string&) {
        return key == "g" ? std::string("г") : key == "volume_ml" ? std::string("мл") : key;
    });
    struct Case { NSNumber units; std::optional<std::string> description; bool expected; };
    const Case cases[] = {
        {NSNumber::withInteger(100), std::nullopt, true},
        {NSNumber::withDouble(100.0), std::string("cup"), true},
        {NSNumber::withInteger(1), std::string("ml"), true},
        {NSNumber::withInteger(1), std::string("g"), true},
        {NSNumber::withInteger(1), std::string("г"), true},
        {NSNumber::withInteger(1), std::string("мл"), true},
        {NSNumber::withInteger(1), std::string("G"), false},
        {NSNumber::withInteger(1), std::string("volume_ml"), false},
        {NSNumber::withInteger(1), std::string("cup"), false},
        {NSNumber(), std::nullopt, false},
        {NSNumber::withDouble(99.9), std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description.value_or("(none)") + " " + c.units.stringValue());
        Serving s;
        s.setNumberOfUnits(c.units);
        s.setServingDescription(c.description);
        EXPECT_EQ(s.isHundredQuantityServing(), c.expected);
    }
}

namespace {

// The texts of a serving that came from JSON.
std::vector<const std::optional<std::string>*> jsonTexts(const Serving& s) {
    return {&s.measurementDescription(),      &s.measurementDescriptionSingle(), &s.measurementDescriptionFew(),
            &s.measurementDescriptionOther(), &s.measurementDescriptionExtra(),  &s.metricServingUnit(),
            &s.servingDescription()};
}

}  // namespace

// Damaged serving texts, as a store may hold them: each reads as servings whose texts are valid
// UTF-8 or as nothing with its log line; the direct reader and the document agree; no crash.
TEST(JuskServingPresentable, DamagedTextsReadSafely) {
    const std::string one =
        R"({"calcium": 12, "calories": 250.5, "carbohydrate": "12.5 g", "cholesterol": null, "fat": true,)"
        R"( "serving_id": 123456789, "measurement_description": "slice", "measurement_description_few": "St\u00fccke",)"
        R"( "metric_serving_amount": 1.5e2, "metric_serving_unit": "g", "number_of_units": 1, "order_id": -2,)"
        R"( "serving_description": "1 slice \ud83c\udf5e \"thick\"", "sugar_alcohols": 0.25})";
    const std::string list = "[" + one + R"(, {"serving_id": 2, "measurement_description": "cup"}, {}])";
    size_t read = 0, refused = 0;
    for (const auto& [seed, seedValue] : {std::pair{one, 7u}, std::pair{list, 8u}}) {
        for (const auto& text : testsupport::mutations(seed, seedValue, 1000)) {
            LogCapture log;
            const bool quiet = Serving::readsServingsQuietly(text);
            const auto servings = Serving::createServingsFromJSON(text);
            if (quiet) {
                ASSERT_TRUE(log.lines().empty()) << text;
            }
            EXPECT_LE(servings.size(), text.size() / 2) << text;
            auto single = Serving::initWithJSONString(text);
            std::vector<Serving::Ptr> all = servings;
            if (single) all.push_back(single);
            for (const auto& s : all) {
                for (const auto* field : jsonTexts(*s)) {
                    if (*field) {
                        ASSERT_TRUE(foundation::isValidUTF8(**field)) << text;
                    }
                }
            }
            // The direct reader answers as the document would.
            auto document = foundation::JSONSerialization::JSONObjectWithData(text);
            if (document && document.object->is_object()) {
                ASSERT_TRUE(single) << text;
                EXPECT_EQ(single->toDictionary().dump(), Serving::initWithDictionary(*document.object)->toDictionary().dump())
                    << text;
            } else {
                EXPECT_FALSE(single) << text;
            }
            (single || !servings.empty() ? read : refused) += 1;
        }
    }
    EXPECT_GT(read, 100u);
    EXPECT_GT(refused, 100u);
}

// A serving text longer than any real one is refused unread, as a damaged one is: nothing, and its
// log line. A text of exactly the largest size still reads. The padding is blanks between members,
// so each text is a well-formed serving of its length.
TEST(JuskServingPresentable, TextsPastTheLargestSizeAreRefused) {
    auto padded = [](const std::string& open, const std::string& members, const std::string& close, size_t size) {
        std::string text = open + members;
        text.append(size - text.size() - close.size(), ' ');
        return text + close;
    };
    const std::string members = R"({"calories": 52, "number_of_units": 1})";
    struct Case {
        bool list;
        size_t size;
        bool reads;
    };
    const size_t object = JuskServingPresentable::kLargestServingText, list = JuskServingPresentable::kLargestServingsText;
    const Case cases[] = {
        {false, 200, true}, {false, object, true}, {false, object + 1, false}, {false, 10 * object, false},
        {true, 200, true},  {true, list, true},    {true, list + 1, false},    {true, 4 * list, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.list ? "list of " : "serving of ") + std::to_string(c.size) + " bytes");
        LogCapture log;
        if (c.list) {
            const std::string text = padded("[", members, "]", c.size);
            ASSERT_EQ(text.size(), c.size);
            EXPECT_EQ(JuskServingPresentable::readsServingsQuietly(text), c.reads);
            const auto servings = JuskServingPresentable::createServingsFromJSON(text);
            ASSERT_EQ(servings.size(), c.reads ? 1u : 0u);
            if (c.reads) {
                EXPECT_EQ(servings[0]->calories().doubleValue(), 52.0);
            }
            ASSERT_EQ(log.lines().size(), c.reads ? 0u : 1u);
            if (!c.reads) {
                EXPECT_EQ(log.lines()[0].rfind("Error parsing JSON: ", 0), 0u) << log.lines()[0];
            }
        } else {
            const std::string text = padded("", members.substr(0, members.size() - 1), "}", c.size);
            ASSERT_EQ(text.size(), c.size);
            const auto serving = JuskServingPresentable::initWithJSONString(text);
            ASSERT_EQ(serving != nullptr, c.reads);
            if (c.reads) {
                EXPECT_EQ(serving->calories().doubleValue(), 52.0);
            }
            ASSERT_EQ(log.lines().size(), c.reads ? 0u : 1u);
            if (!c.reads) {
                EXPECT_EQ(log.lines()[0].rfind("JSON parsing error: ", 0), 0u) << log.lines()[0];
            }
        }
    }
}
