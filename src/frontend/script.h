#pragma once
// Input scripts for the headless game: one command per line, '#' starts a comment.
//
//   press province <name>        press army <display name>     press army-in <province>
//   press button <object name>   press at <x> <y>              (screen pixels)
//   press empty                  (a point of the screen with no collider and no interface)
//   press side-menu              (the button that opens and closes the side menu)
//   press node <id>              (a node of the skill tree; the side menu must be open)
//   press buy                    (the buy button of the tree's description panel)
//   press recruit <infantry|archers|cavalry|lord>   (a button of the recruitment menu)
//   press box <1-4>              (a deployment box of the battle, in screen order; shown)
//   press arrow <0-4>            (the move-order arrow of a battle row; shown)
//   (the pre-battle menu's buttons: press button AutoBattle | ManualBattle; the results panel: BattleOk)
//   (the battle tutorial: press button TacticTutorialClose; the lord panels: MyLordTab | EnemyLordTab)
//   press perk <0|1>             (a perk offer of the perks menu; shown. Its OK: press button PerksOk)
//   key <Space|1|2|3|4|Escape|F3|F11|Enter>
//   drag <x1> <y1> <x2> <y2> <frames>
//   wheel <notches>              (positive zooms in; one notch per frame)
//   pinch <cx> <cy> <spread1> <spread2> <frames>   (two fingers, spread = half their distance;
//                                                  also written "touch pinch ...")
//   wait <n> frames              wait <s> s
//   await button <name> <n>      (frames until the named button is shown, uncovered and takes presses,
//                                at most n; a window's
//                                scripts wait on what takes real time, a battle, a computer turn)
//   shot <name>                  (in a window run with --screenshot FILE: a screenshot now, beside
//                                FILE as FILE's stem _<name>.png; headless: nothing)
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/input.h"
#include "platform/types.h"

namespace frontend {

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PressCommand {
    enum class Target { Province, Army, ArmyIn, Button, At, Empty, SideMenu, Node, Buy, Recruit, Box, Arrow, Perk } target =
        Target::At;
    std::string name;        // province, army, button or node name
    int unitType = 0;        // Target::Recruit
    int index = 0;           // Target::Box (0-3), Target::Arrow (row 0-4), Target::Perk (0-1)
    platform::Vec2 at{};     // Target::At
};
struct KeyCommand { platform::Key key = platform::Key::Space; };
struct DragCommand { platform::Vec2 from{}, to{}; int frames = 1; };
struct WheelCommand { int notches = 0; };
struct PinchCommand { platform::Vec2 center{}; float from = 0, to = 0; int frames = 1; };
struct WaitCommand { int frames = 0; float seconds = -1; };  // seconds >= 0: a wait in seconds
struct ShotCommand { std::string name; };
struct AwaitCommand { std::string button; int frames = 0; };

struct ScriptCommand {
    int line = 0;
    std::string text;  // the line as written, for messages
    std::variant<PressCommand, KeyCommand, DragCommand, WheelCommand, PinchCommand, WaitCommand, ShotCommand, AwaitCommand> cmd;
};

// Parses a whole script; `source` names it in error messages ("<source>:<line>: ...").
std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& source);
// Reads and parses a file; an unreadable file is a ScriptError naming it.
std::vector<ScriptCommand> LoadScript(const std::string& path);

}  // namespace frontend
