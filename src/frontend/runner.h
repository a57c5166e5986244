#pragma once
// Drives the headless game from an input script. Every press goes through the real input path:
// pointer events pushed into the headless backend at the target's screen position.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "frontend/script.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"

namespace campaign { class Army; }
namespace platform { class Button; }

namespace frontend {

class ScriptRunner {
public:
    // Input goes to `push`, which feeds the backend's own event queue.
    using Push = std::function<void(const platform::InputEvent&)>;
    ScriptRunner(platform::Engine& engine, Push push, std::string source)
        : engine_(engine), push_(std::move(push)), source_(std::move(source)) {}
    ScriptRunner(platform::Engine& engine, platform::HeadlessBackend& backend, std::string source)
        : ScriptRunner(engine, [&backend](const platform::InputEvent& e) { backend.Push(e); }, std::move(source)) {}

    // Throws ScriptError "<source>:<line>: ..." when a target is unknown or cannot be pressed.
    void Run(const std::vector<ScriptCommand>& commands);
    void Execute(const ScriptCommand& command);
    void Frames(int n);

    // Screen point that presses the named thing (topmost under the pointer, on screen).
    platform::Vec2 ProvincePoint(const std::string& name) const;
    platform::Vec2 ArmyPoint(const std::string& displayName) const;
    platform::Vec2 ArmyInPoint(const std::string& province) const;
    platform::Vec2 ButtonPoint(const std::string& name) const;
    platform::Vec2 SideMenuPoint() const;
    platform::Vec2 NodePoint(const std::string& id) const;
    platform::Vec2 BuyPoint() const;
    platform::Vec2 RecruitPoint(int unitType) const;
    platform::Vec2 BoxPoint(int box) const;      // a deployment box of the battle, 0-3
    platform::Vec2 ArrowPoint(int row) const;    // the move-order arrow of a row
    platform::Vec2 PerkPoint(int offer) const;   // a perk offer of the perks menu, 0-1
    platform::Vec2 EmptyPoint() const;  // no collider, no interface; nearest the screen centre
    // Where the press command lands (one of the points above, or its own point).
    platform::Vec2 PressPoint(const PressCommand& press) const;

    static constexpr float kFrameSeconds = 1.0f / 60;
    // Called before a command whenever the current scene is another one than before: the run's
    // settings reach a campaign that the menu built after the run began.
    std::function<void(platform::Scene&)> onScene;
    // Takes the `shot <name>` screenshots (a window run); unset, they are skipped.
    std::function<void(const std::string&)> onShot;

private:
    void Press(platform::Vec2 at);
    platform::Vec2 PointOfArmy(campaign::Army& army) const;
    // The centre of a shown button that a press there reaches; `what` names it in errors.
    platform::Vec2 PointOfButton(const platform::Button& button, const std::string& what) const;
    [[noreturn]] void Fail(const std::string& what) const;

    platform::Engine& engine_;
    Push push_;
    std::string source_;
    int line_ = 0;
    const platform::Scene* lastScene_ = nullptr;
};

// A headless game ready to play: the engine on the headless backend with the options' campaign
// (or menu) started and its first frame run. Throws what the headless program reports as status 1.
class HeadlessGame {
public:
    explicit HeadlessGame(const Options& options);
    platform::Engine& Engine() { return *engine_; }
    ScriptRunner& Runner() { return *runner_; }
    // The JSON snapshot of the game as `--dump` writes it.
    std::string Dump();
    // Why a saved campaign asked for was refused at start-up ("" when it was not).
    std::string refusedSave;

private:
    Options options_;
    platform::HeadlessBackend* backend_ = nullptr;  // owned by the engine
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<ScriptRunner> runner_;
};

// The whole headless program: returns the exit status (0 fine, 1 script or data error).
int RunHeadless(const Options& options, std::ostream& err);

}  // namespace frontend
