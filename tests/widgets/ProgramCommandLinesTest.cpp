// The command lines of every program, read by the same rules: an option given twice, a value that
// is not UTF-8 text, a value that would break the line or drive the terminal, an output folder that
// takes no file. Each is refused with one printable line and status 2, never an abort.
#include "ExtensionHarness.h"

#include "platform/foundation/TextEncoding.h"

#include <algorithm>
#include <map>

namespace {

using harness::json;

class ProgramCommandLinesTest : public harness::ExtensionTest {
protected:
    static std::filesystem::path intentHandler() {
        return std::filesystem::path(JUSK_BINARY_DIR) / "QuorvaneOneCircleWidgetIntentHandler.appex" /
               "QuorvaneOneCircleWidgetIntentHandler";
    }
    static std::filesystem::path renderView() { return std::filesystem::path(JUSK_BINARY_DIR) / "render-view"; }

    // A bad request's answer: status 2, nothing on standard output, one line of printable UTF-8.
    void expectOneLineRefusal(const std::filesystem::path& program, const std::vector<std::string>& args) {
        std::string shown = program.filename().string();
        for (const auto& a : args) shown.append(" ").append(foundation::printableText(a));
        auto a = runProgram(program, args);
        const std::string err = a.programErr();
        EXPECT_EQ(a.status, 2) << shown << ": " << err;
        EXPECT_TRUE(a.out.empty()) << shown;
        ASSERT_FALSE(err.empty()) << shown;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << shown << ": " << err;
        const std::string line = err.substr(0, err.size() - 1);
        EXPECT_TRUE(foundation::isValidUTF8(line)) << shown << ": " << foundation::printableText(line);
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        })) << shown << ": " << foundation::printableText(line);
    }

    struct Program {
        std::filesystem::path path;
        std::vector<std::string> request;  // a good request
        std::vector<std::string> options;  // every option the program takes
    };
    std::vector<Program> programs() {
        const std::string description = (dir_ / "view.json").string();
        std::ofstream(description) << R"({"view": {"small": ["Water", "1 l"]}})";
        return {
            {extension(), {"timeline", "--kind", "WaterWidget", "--container", (dir_ / "c").string()},
             {"--kind", "--family", "--intent", "--container", "--now", "--lang", "--tz", "--os", "--icloud",
              "--appearance", "--scale", "--format", "--out", "--request"}},
            {intentHandler(), {"options", "--intent", "FoodListTypeIntent"}, {"--intent", "--lang"}},
            {hostApp(), {"seed", "--container", (dir_ / "seeded").string(), "--from", description},
             {"--container", "--from", "--now", "--tz"}},
            {renderView(), {description, "--format", "tree"}, {"--out", "--scale", "--appearance", "--format"}},
        };
    }
};

TEST_F(ProgramCommandLinesTest, ValuesThatAreNotTextAreRefusedInEveryOptionOfEveryProgram) {
    const std::string notText[] = {"\xff", "Water\xc3", "\xed\xa0\x80", "ok\x80ok"};
    for (const auto& program : programs()) {
        for (const auto& option : program.options) {
            for (const auto& bad : notText) {
                auto args = program.request;
                args.insert(args.end(), {option, bad});
                // Given twice where the request has the option already: refused for that first.
                if (std::count(program.request.begin(), program.request.end(), option)) {
                    args = {program.request[0], option, bad};
                }
                expectOneLineRefusal(program.path, args);
                expectOneLineRefusal(program.path, {program.request[0], option + "=" + bad});
            }
        }
        expectOneLineRefusal(program.path, {"\xfe\xff"});
    }
}

TEST_F(ProgramCommandLinesTest, AnOptionGivenTwiceIsRefusedByEveryProgram) {
    for (const auto& program : programs()) {
        for (size_t i = 1; i + 1 < program.request.size(); ++i) {
            if (program.request[i].rfind("--", 0) != 0) continue;
            auto args = program.request;
            args.insert(args.end(), {program.request[i], program.request[i + 1]});
            expectOneLineRefusal(program.path, args);
        }
    }
}

// What a refusal echoes of the request stays on its one line and cannot drive the terminal.
TEST_F(ProgramCommandLinesTest, EchoedValuesAreMadePrintable) {
    const std::string hostile = "two\nlines \x1b[2J\x07\t\r";
    const std::vector<std::pair<std::filesystem::path, std::vector<std::string>>> cases = {
        {extension(), {hostile}},
        {extension(), {"timeline", "--kind", hostile}},
        {extension(), {"timeline", "--kind", "WaterWidget", "--family", hostile}},
        {extension(), {"timeline", "--kind", "WaterWidget", "--now", hostile}},
        {extension(), {"timeline", "--kind", "WaterWidget", "--tz", hostile}},
        {extension(), {"timeline", "--kind", "WaterWidget", "--os", hostile}},
        {extension(), {"timeline", "--kind", "WaterWidget", "--icloud", hostile}},
        {extension(), {"render", "--kind", "WaterWidget", "--format", hostile}},
        {extension(), {"render", "--kind", "WaterWidget", "--request", hostile}},
        {extension(), {"widgets", "--" + hostile, "1"}},
        {intentHandler(), {hostile, "--intent", "FoodListTypeIntent"}},
        {intentHandler(), {"options", "--intent", hostile}},
        {hostApp(), {hostile}},
        {hostApp(), {"seed", "--container", "/tmp/x", "--from", "x.json", "--tz", hostile}},
        {renderView(), {"x.json", "--format", hostile}},
    };
    for (auto [program, args] : cases) {
        // The extension reads no container but the test's own.
        if (program == extension()) args.insert(args.end(), {"--container", (dir_ / "c").string()});
        expectOneLineRefusal(program, args);
    }
}

// An output folder that takes no file is the same fault as a path that is no folder: status 2 for
// both verbs that draw, whichever way it shows.
TEST_F(ProgramCommandLinesTest, AnOutputFolderThatTakesNoFileIsABadRequest) {
    auto container = seed(harness::baseDescription());
    const auto file = dir_ / "a-file";
    std::ofstream(file) << "x";
    // /proc takes no new file, even from root (whom folder permissions do not stop).
    for (const std::string& out : {file.string(), (file / "below").string(), std::string("/proc")}) {
        expectOneLineRefusal(extension(), harness::ExtensionTest::withDevice(
                                              {"render", "--kind", "WaterWidget", "--out", out}, container,
                                              harness::kNow));
        expectOneLineRefusal(extension(), harness::ExtensionTest::withDevice({"gallery", "--out", out}, container,
                                                                             harness::kNow));
        auto a = ask(container, {"render", "--kind", "WaterWidget", "--out", out});
        EXPECT_NE(a.err.find("--out"), std::string::npos) << a.err;
    }
}

}  // namespace
