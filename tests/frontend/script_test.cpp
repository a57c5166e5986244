/*
 * Checks the script parser from text to typed commands, and the errors it raises when a line is
 * wrong. Good scripts are parsed whole and each command is read back through its variant
 * alternative, so a command of the wrong kind fails the test too. Bad lines are tried one at a
 * time, and their messages must give the source, the line and the reason. Nothing is executed
 * here; no game or window is needed.
 */
#include "frontend/script.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using frontend::ParseScript;
using frontend::ScriptError;

TEST(Script, ParsesEveryCommandSkippingCommentsAndBlankLines) {
    const std::string text =
        "# a comment\n"
        "\n"
        "press province Ashford   # trailing comment\n"
        "press army Army Ashford 0\n"
        "press army-in Brackwater\n"
        "press button EndTurn\n"
        "press at 640 360.5\n"
        "key Space\n"
        "key F11\n"
        "drag 10 20 110 220 5\n"
        "wheel -3\n"
        "pinch 640 360 50 120 10\n"
        "wait 30 frames\n"
        "wait 1.5 s\n"
        "press empty\n"
        "touch pinch 1 2 3 4 5\n"
        "shot results_2\n"
        "await button BattleOk 600\n";
    auto cmds = ParseScript(text, "t.script");
    // Eighteen lines less the comment and the blank one. The check is fatal because the indexing
    // below would run past the end of a shorter list.
    ASSERT_EQ(cmds.size(), 16u);
    EXPECT_EQ(cmds[0].line, 3);
    auto& p0 = std::get<frontend::PressCommand>(cmds[0].cmd);
    EXPECT_EQ(p0.target, frontend::PressCommand::Target::Province);
    // The trailing comment and the spaces before it are not part of the name.
    EXPECT_EQ(p0.name, "Ashford");
    auto& p1 = std::get<frontend::PressCommand>(cmds[1].cmd);
    EXPECT_EQ(p1.target, frontend::PressCommand::Target::Army);
    EXPECT_EQ(p1.name, "Army Ashford 0");  // display names keep their spaces
    EXPECT_EQ(std::get<frontend::PressCommand>(cmds[2].cmd).target,
              frontend::PressCommand::Target::ArmyIn);
    EXPECT_EQ(std::get<frontend::PressCommand>(cmds[3].cmd).name, "EndTurn");
    auto& at = std::get<frontend::PressCommand>(cmds[4].cmd);
    EXPECT_EQ(at.at, (platform::Vec2{640, 360.5f}));
    EXPECT_EQ(std::get<frontend::KeyCommand>(cmds[5].cmd).key, platform::Key::Space);
    EXPECT_EQ(std::get<frontend::KeyCommand>(cmds[6].cmd).key, platform::Key::F11);
    auto& d = std::get<frontend::DragCommand>(cmds[7].cmd);
    EXPECT_EQ(d.from, (platform::Vec2{10, 20}));
    EXPECT_EQ(d.to, (platform::Vec2{110, 220}));
    EXPECT_EQ(d.frames, 5);
    EXPECT_EQ(std::get<frontend::WheelCommand>(cmds[8].cmd).notches, -3);
    auto& pinch = std::get<frontend::PinchCommand>(cmds[9].cmd);
    EXPECT_EQ(pinch.from, 50);
    EXPECT_EQ(pinch.to, 120);
    auto& w1 = std::get<frontend::WaitCommand>(cmds[10].cmd);
    EXPECT_EQ(w1.frames, 30);
    // Negative seconds mark a wait counted in frames, which is how the two forms of the command
    // are told apart.
    EXPECT_LT(w1.seconds, 0);
    EXPECT_FLOAT_EQ(std::get<frontend::WaitCommand>(cmds[11].cmd).seconds, 1.5f);
    EXPECT_EQ(cmds[11].line, 14);
    EXPECT_EQ(std::get<frontend::PressCommand>(cmds[12].cmd).target,
              frontend::PressCommand::Target::Empty);
    // "touch pinch" yields the same command type as "pinch", with the fifth number as its frame
    // count.
    EXPECT_EQ(std::get<frontend::PinchCommand>(cmds[13].cmd).frames, 5);
    EXPECT_EQ(std::get<frontend::ShotCommand>(cmds[14].cmd).name, "results_2");
    auto& await = std::get<frontend::AwaitCommand>(cmds[15].cmd);
    EXPECT_EQ(await.button, "BattleOk");
    EXPECT_EQ(await.frames, 600);
}

TEST(Script, ParsesTheMenuPresses) {
    using Target = frontend::PressCommand::Target;
    auto cmds = ParseScript("press side-menu\npress node inf_drill\npress buy\npress recruit cavalry\n"
                            "press recruit lord\npress box 4\npress arrow 0\n",
                            "m.script");
    ASSERT_EQ(cmds.size(), 7u);
    auto press = [&](size_t i) { return std::get<frontend::PressCommand>(cmds[i].cmd); };
    EXPECT_EQ(press(0).target, Target::SideMenu);
    EXPECT_EQ(press(1).target, Target::Node);
    EXPECT_EQ(press(1).name, "inf_drill");
    EXPECT_EQ(press(2).target, Target::Buy);
    EXPECT_EQ(press(3).target, Target::Recruit);
    // Unit words become numbers in the order infantry, archers, cavalry, lord, starting at 0, so
    // cavalry is 2 and lord is 3.
    EXPECT_EQ(press(3).unitType, 2);
    EXPECT_EQ(press(4).unitType, 3);
    EXPECT_EQ(press(5).target, Target::Box);
    // Boxes are numbered from 1 in a script but stored from 0, so "press box 4" gives 3. Arrow
    // rows are written from 0 already and stay as they are.
    EXPECT_EQ(press(5).index, 3);
    EXPECT_EQ(press(6).target, Target::Arrow);
    EXPECT_EQ(press(6).index, 0);
}

TEST(Script, ErrorsNameTheSourceAndLine) {
    struct Case {
        const char* line;
        // A part of the message that must appear, not the whole text, so the rest of the wording
        // can change freely.
        const char* mentions;
    };
    // Some cases pin down limits: boxes run from 1 to 4 and rows from 0 to 4, a frame count must
    // be above zero, and "nan" is refused as a coordinate although number parsers commonly accept
    // it. The province followed by a comment shows that the comment is cut before the name is
    // looked for.
    const Case cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"shot", "shot <name>"},
        {"shot ../menu", "a shot's name"},
        {"await button BattleOk", "await button <name> <frames>"},
        {"await army X 10", "unknown await target"},
        {"press", "press province"},
        {"press castle X", "unknown press target \"castle\""},
        {"press province", "missing name"},
        {"press empty now", "press empty"},
        {"press province   # only a comment", "missing name"},
        {"press at 10", "press at <x> <y>"},
        {"press at ten 10", "bad x"},
        {"key Home", "unknown key \"Home\""},
        {"key", "key <name>"},
        {"drag 1 2 3 4", "drag <x1>"},
        {"drag 1 2 3 4 0", "bad frame count"},
        {"wheel 1.5", "bad notch count"},
        {"wait 3", "wait <n> frames"},
        {"wait 3 minutes", "unknown wait unit"},
        {"wait -1 frames", "bad frame count"},
        {"wait 2x s", "bad seconds"},
        {"press at nan 3", "bad x"},
        {"pinch 1 2 0 5 3", "bad spread1"},
        {"touch 1 2", "expected \"touch pinch"},
        {"press recruit", "press recruit <infantry|archers|cavalry|lord>"},
        {"press recruit knights", "unknown unit \"knights\""},
        {"press node", "missing name"},
        {"press buy now", "press buy"},
        {"press side-menu open", "press side-menu"},
        {"press box 0", "bad box \"0\""},
        {"press box 5", "bad box \"5\""},
        {"press arrow 5", "bad row \"5\""},
        {"press arrow", "press arrow <0-4>"},
        {"press perk 2", "bad perk offer \"2\""},
    };
    for (const auto& c : cases) {
        // Puts the bad line third, after a valid command and a comment, so a parser that counted
        // commands instead of lines would report the wrong number.
        const std::string text = std::string("wait 1 frames\n# comment\n") + c.line + "\n";
        try {
            ParseScript(text, "moves.script");
            // Not fatal, so the remaining cases still run, and the streamed line tells which one
            // got through.
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const ScriptError& e) {
            const std::string msg = e.what();
            // A search from the back limited to position 0 is a prefix test: the message must
            // begin with source and line, not just contain them.
            EXPECT_EQ(msg.rfind("moves.script:3: ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.mentions), std::string::npos) << c.line << " -> " << msg;
        }
    }
}

TEST(Script, MissingFileIsAnErrorNamingIt) {
    try {
        frontend::LoadScript("/nonexistent/x.script");
        ADD_FAILURE();
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/x.script"), std::string::npos);
    }
}

}  // namespace
