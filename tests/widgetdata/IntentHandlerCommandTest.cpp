// The intents extension's program, run as the platform runs it.
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/StringsTable.h"
#include "widgetdata/OneCircleChoices.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using foundation::StringsTable;

namespace {

// The built extension bundle: the executable run below and the string tables that supply the
// expected texts both come from it.
const fs::path kBundle = fs::path(JUSK_BINARY_DIR) / "QuorvaneOneCircleWidgetIntentHandler.appex";

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the extension's executable through the shell and returns its exit status, stdout and
// stderr. The arguments are spliced in unquoted, so they split on blanks as on a command line.
// Starting from / with LANG=C.UTF-8 keeps the caller's directory and locale out of the run. stderr
// goes to a temp file named by the pid, because popen only pipes stdout.
Outcome run(const std::string& arguments) {
    const fs::path errFile = fs::temp_directory_path() / ("lang-cli-" + std::to_string(getpid()) + ".err");
    const std::string command = "cd / && LANG=C.UTF-8 '" + (kBundle / "QuorvaneOneCircleWidgetIntentHandler").string() +
                                "' " + arguments + " 2>'" + errFile.string() + "'";
    Outcome result;
    FILE* pipe = popen(command.c_str(), "r");
    // If popen fails, status stays -1 and the output stays empty, so every caller's status
    // assertion fails.
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    // A run ended by a signal reports -1, not an exit status.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    FILE* err = fopen(errFile.c_str(), "r");
    if (err != nullptr) {
        while ((n = fread(buffer.data(), 1, buffer.size(), err)) > 0) result.err.append(buffer.data(), n);
        fclose(err);
    }
    fs::remove(errFile);
    return result;
}

// Gives null json when stdout is not valid JSON. The is_array and size checks then fail instead of
// throwing.
nlohmann::json parse(const Outcome& r) {
    auto parsed = foundation::JSONSerialization::JSONObjectWithData(r.out);
    return parsed ? *parsed.object : nlohmann::json();
}

// The expected text is read straight from the bundle's table for the language. A missing key gives
// a "<missing key>" marker that no real output can match.
std::string text(const std::string& language, const std::string& key) {
    auto table = StringsTable::fromStringsFile(kBundle / (language + ".lproj") / "Localizable.strings");
    const std::string* t = table.textForKey(key);
    return t ? *t : std::string("<missing " + key + ">");
}

}  // namespace

TEST(IntentHandlerCommand, OptionsInGerman) {
    Outcome r = run("options --intent OneCircleWidgetIntent --lang de");
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json options = parse(r);
    ASSERT_TRUE(options.is_array());
    ASSERT_EQ(options.size(), std::size(kOneCircleChoices));
    for (size_t i = 0; i < options.size(); ++i) {
        const OneCircleChoiceRow& choice = kOneCircleChoices[i];
        EXPECT_EQ(options[i]["identifier"], choice.identifier);
        EXPECT_EQ(options[i]["displayString"], text("de", std::string(choice.optionKey)));
    }
    EXPECT_NE(options[0]["displayString"], text("en", "energy"));  // really German, not the fallback

    // The food-list intent must give exactly two options, Recent then Favorites, each in its
    // Russian text.
    Outcome food = run("options --intent FoodListTypeIntent --lang ru");
    ASSERT_EQ(food.status, 0) << food.err;
    nlohmann::json lists = parse(food);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0]["identifier"], "Recent");
    EXPECT_EQ(lists[0]["displayString"], text("ru", "recent"));
    EXPECT_EQ(lists[1]["identifier"], "Favorites");
    EXPECT_EQ(lists[1]["displayString"], text("ru", "favorites"));
}

// Each case pairs a command with the identifier and the table text its single default should have.
// "--lang" may come before the subcommand, and "uk" yields English texts.
TEST(IntentHandlerCommand, Defaults) {
    struct Case { const char* args; const char* identifier; const char* language; const char* key; };
    const Case cases[] = {
        {"default --intent OneCircleWidgetIntent --lang de", "carbs", "de", "carbohydrates"},
        {"default --intent FoodListTypeIntent --lang de", "Favorites", "de", "favorites"},
        {"--lang uk default --intent FoodListTypeIntent", "Favorites", "en", "favorites"},
        {"default --intent OneCircleWidgetIntent", "carbs", "en", "carbohydrates"},  // LANG=C: English
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
        nlohmann::json option = parse(r);
        EXPECT_EQ(option["identifier"], c.identifier) << c.args;
        EXPECT_EQ(option["displayString"], text(c.language, c.key)) << c.args;
    }
}

// Every malformed command must exit with status 2 and print nothing on stdout. Examples are a
// wrong-case or unknown intent, a dangling flag, an unknown option and two subcommands.
TEST(IntentHandlerCommand, BadRequestsAreOneLineAndStatusTwo) {
    const char* cases[] = {
        "options --intent WaterIntent",
        "options --intent onecirclewidgetintent",
        "options",
        "list --intent OneCircleWidgetIntent",
        "",
        "options --intent",
        "options --intent FoodListTypeIntent --color red",
        "options default --intent FoodListTypeIntent",
    };
    for (const char* args : cases) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        ASSERT_FALSE(r.err.empty()) << args;
        // The only newline is the last character, so the message is exactly one line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
    }
    // The message for an unknown intent names that intent.
    EXPECT_NE(run("options --intent WaterIntent").err.find("WaterIntent"), std::string::npos);
}
