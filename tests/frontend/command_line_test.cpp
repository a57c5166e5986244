/*
 * Pins down how a command line becomes either a set of options or a message with an exit status.
 * Parse puts a program name in front of the arguments and hands the array to ParseCommandLine; the
 * tests then read exitCode, options and message from the result. An exitCode of -1 comes with
 * usable options, 0 with the help text and 2 with refused input, whose message names the culprit
 * and shows the usage.
 */
#include "frontend/command_line.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The arguments under test begin at index 1, after the program name: two arguments make an argc of
// 3. No null pointer closes this array, unlike the argv of main, so the parser has to go by argc.
frontend::ParseResult Parse(std::initializer_list<const char*> args) {
    std::vector<const char*> argv{"marchlands"};
    argv.insert(argv.end(), args.begin(), args.end());
    return frontend::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, DefaultsStartANewCampaignOnMapZeroColourOne) {
    auto r = Parse({});
    // Fatal, because the options mean nothing once parsing has failed; the parser's own message
    // then tells why.
    ASSERT_EQ(r.exitCode, -1) << r.message;
    EXPECT_EQ(r.options.map, 0);
    EXPECT_EQ(r.options.color, 1);
    EXPECT_FALSE(r.options.headless);
    EXPECT_FALSE(r.options.seed.has_value());
    EXPECT_EQ(r.options.windowWidth, 1280);
    EXPECT_EQ(r.options.windowHeight, 720);
    EXPECT_EQ(r.options.quitAfterFrames, 0);
}

TEST(CommandLine, AcceptsEveryOption) {
    auto r = Parse({"--map", "2", "--color", "5", "--data-dir", "/tmp/x", "--quit-after-frames",
                    "3", "--screenshot", "/tmp/s.png", "--windowed", "800x600", "--seed", "42"});
    ASSERT_EQ(r.exitCode, -1) << r.message;
    EXPECT_EQ(r.options.map, 2);
    EXPECT_EQ(r.options.color, 5);
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
    EXPECT_EQ(r.options.quitAfterFrames, 3);
    EXPECT_EQ(r.options.screenshot, "/tmp/s.png");
    EXPECT_EQ(r.options.windowWidth, 800);
    EXPECT_EQ(r.options.windowHeight, 600);
    EXPECT_EQ(r.options.seed, 42u);

    // The source file stands in as a script path that exists, since a missing one is refused. Its
    // text is no script, so accepting it rests on the path and not on the commands inside.
    auto w = Parse({"--script", __FILE__});  // a script plays in the window too
    ASSERT_EQ(w.exitCode, -1) << w.message;
    EXPECT_FALSE(w.options.headless);
    EXPECT_EQ(w.options.script, __FILE__);

    auto c = Parse({"--continue", "--data-dir", "/tmp/x"});
    ASSERT_EQ(c.exitCode, -1) << c.message;
    EXPECT_TRUE(c.options.continueGame);
    EXPECT_FALSE(Parse({}).options.continueGame);

    auto h = Parse({"--headless", "--dump", "/tmp/d.json"});
    ASSERT_EQ(h.exitCode, -1) << h.message;
    EXPECT_TRUE(h.options.headless);
    EXPECT_EQ(h.options.dump, "/tmp/d.json");
}

TEST(CommandLine, RejectsBadInputWithStatusTwoAndAReason) {
    struct Case {
        std::vector<const char*> args;
        const char* mentions;
    };
    // The numbers sit just outside the accepted ranges: 3 and -1 for maps 0 to 2, 0 and 6 for
    // colours 1 to 5. The campaign options are tried both after and before --continue, so the
    // refusal cannot depend on their order.
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "frobnicate"},
        {{"stray"}, "stray"},
        {{"--map", "3"}, "--map"},
        {{"--map", "-1"}, "--map"},
        {{"--map", "two"}, "--map"},
        {{"--color", "0"}, "--color"},
        {{"--color", "6"}, "--color"},
        {{"--map"}, "--map"},
        {{"--dump", "/tmp/d.json"}, "--headless"},            // headless only
        {{"--headless", "--screenshot", "a.png"}, "--screenshot"},  // needs a window
        {{"--script", "/nonexistent/file.script", "--headless"}, "nonexistent"},
        {{"--windowed", "big"}, "--windowed"},
        {{"--windowed", "10x10"}, "--windowed"},
        {{"--quit-after-frames", "0"}, "--quit-after-frames"},
        {{"--seed", "minus"}, "--seed"},
        {{"--continue", "--map", "1"}, "--map"},      // a continued campaign has its own map
        {{"--color", "2", "--continue"}, "--color"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"marchlands"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto r = frontend::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        std::string joined;
        for (auto* a : c.args) joined += std::string(a) + " ";
        EXPECT_EQ(r.exitCode, 2) << joined;
        EXPECT_NE(r.message.find(c.mentions), std::string::npos) << joined << "\n" << r.message;
        EXPECT_NE(r.message.find("Usage"), std::string::npos) << joined << ": usage is printed";
    }
}

// Asking for help is no error, yet it is no start either, so the status differs from both 2 and
// -1.
TEST(CommandLine, HelpExitsWithZero) {
    auto r = Parse({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.message.find("--quit-after-frames"), std::string::npos);
}

}  // namespace
