/*
 * Plays a script against the running game by pushing input events into it and stepping frames, so
 * the game reacts as it would to a player. ScriptRunner::Run hands each command to Execute, which
 * for a press asks one of the point methods for a screen pixel and passes it to Press. A target
 * that is missing, hidden or covered ends in Fail, which throws a ScriptError carrying the
 * script's line. HeadlessGame builds the backend, the engine, the first scene and then the runner,
 * and RunHeadless drives the whole run and turns exceptions into an exit code.
 */
#include "frontend/runner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>

#include <fmt/format.h>

#include "ai/ai.h"
#include "battle/move_arrow.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "campaign/game_master.h"
#include "campaign/idle_warning.h"
#include "campaign/map_data.h"
#include "campaign/province.h"
#include "frontend/dump.h"
#include "frontend/game.h"
#include "lords/perks_menu.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "tech/skill.h"

namespace frontend {

using platform::Collider2D;
using platform::GameObject;
using platform::InputEvent;
using platform::Vec2;

namespace {

constexpr int kGrid = 24;  // sample points per side when the preferred point is covered

// Counts `o` itself as well as its ancestors, so a hit on a child, such as a button's label, is a
// hit on the owner. A null `o` gives false.
bool IsSelfOrBelow(const GameObject* o, const GameObject* root) {
    for (; o; o = o->Parent())
        if (o == root) return true;
    return false;
}

InputEvent Event(InputEvent::Type type, Vec2 pos = {}) {
    InputEvent e;
    e.type = type;
    e.position = pos;
    return e;
}

}  // namespace

// The point methods rely on this throwing: they use pointers right after a failed check would have
// called it, and several end with it in place of a return. `line_` is the line Execute stored
// last.
void ScriptRunner::Fail(const std::string& what) const {
    throw ScriptError(fmt::format("{}:{}: {}", source_, line_, what));
}

// The quit request is looked at before each frame, so fewer than `n` frames may run; zero or a
// negative count runs none.
void ScriptRunner::Frames(int n) {
    for (int i = 0; i < n && !engine_.QuitRequested(); ++i) engine_.Frame();
}

// A point of one of `colliders` where a press reaches them: on screen, not under the user
// interface, and the topmost collider there belongs to `owner`. Tries `preferred` first, then the
// points of a grid over each collider, nearest to `preferred` first.
static std::optional<Vec2> PressablePoint(platform::Engine& engine, Vec2 preferred,
                                          const std::vector<Collider2D*>& colliders,
                                          const GameObject& owner) {
    // Without a camera no world point can be turned into a pixel, so nothing is pressable.
    const platform::Camera* cam = engine.MainCamera();
    if (!cam) return std::nullopt;
    const Vec2 screen = engine.ScreenSize();
    const auto physics = engine.Physics();
    const auto ui = engine.UI();
    auto reaches = [&](Vec2 world) -> std::optional<Vec2> {
        const Vec2 px = cam->WorldToScreen(world);
        // Keeps one pixel away from the edges: on a screen 1280 wide, x must lie in 1..1279.
        // Written as a negated condition so that a NaN coordinate is rejected too.
        if (!(px.x >= 1 && px.y >= 1 && px.x <= screen.x - 1 && px.y <= screen.y - 1)) return std::nullopt;
        // What the engine will find when it turns the pixel back into the world.
        const Vec2 back = cam->ScreenToWorld(px);
        Collider2D* top = physics.OverlapPoint(back);
        // Something else on top, for example an army standing over a province, would receive the
        // press instead, so the point is refused.
        if (!top || !IsSelfOrBelow(&top->gameObject(), &owner)) return std::nullopt;
        if (ui.IsOverUI(px)) return std::nullopt;
        return px;
    };
    if (auto px = reaches(preferred)) return px;
    std::vector<Vec2> candidates;
    for (const Collider2D* c : colliders) {
        // The grid covers the bounding box with 24 x 24 = 576 points per collider, which can
        // include points outside the shape itself.
        const auto b = c->WorldBounds();
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                // Samples lie at cell centres: a box 24 units wide gives offsets 0.5, 1.5 and so
                // on up to 23.5, so none falls on the border.
                const Vec2 p{b.x + b.w * (i + 0.5f) / kGrid, b.y + b.h * (j + 0.5f) / kGrid};
                if (c->OverlapPoint(p)) candidates.push_back(p);
            }
    }
    // Stable, so points equally far from `preferred` keep the order they were generated in and the
    // choice does not vary between equal runs. Squared lengths order the same as lengths.
    std::stable_sort(candidates.begin(), candidates.end(), [&](Vec2 a, Vec2 b) {
        return (a - preferred).SqrLength() < (b - preferred).SqrLength();
    });
    for (Vec2 p : candidates)
        if (auto px = reaches(p)) return px;
    return std::nullopt;
}

// Matches the object's name exactly and returns the first match, or null when there is none.
static campaign::Province* FindProvince(platform::Scene& scene, const std::string& name) {
    for (auto* p : scene.FindObjectsOfType<campaign::Province>())
        if (p->gameObject().name == name) return p;
    return nullptr;
}

static std::vector<Collider2D*> CollidersOf(const GameObject& o) {
    return o.GetComponentsInChildren<Collider2D>(/*includeInactive=*/false);
}

// The centre is merely the preferred point: when it is covered or outside the province's shape,
// the grid search looks for another. An unknown name and an unreachable province give different
// messages.
Vec2 ScriptRunner::ProvincePoint(const std::string& name) const {
    auto* scene = engine_.CurrentScene();
    auto* p = scene ? FindProvince(*scene, name) : nullptr;
    if (!p) Fail(fmt::format("unknown province \"{}\"", name));
    const auto cols = CollidersOf(p->gameObject());
    auto px = PressablePoint(engine_, p->CenterPosition().xy(), cols, p->gameObject());
    if (!px) Fail(fmt::format("province \"{}\" cannot be pressed: off screen or covered", name));
    return *px;
}

Vec2 ScriptRunner::PointOfArmy(campaign::Army& a) const {
    auto px = PressablePoint(engine_, a.gameObject().Position().xy(), CollidersOf(a.gameObject()),
                             a.gameObject());
    if (!px) Fail(fmt::format("army \"{}\" cannot be pressed: off screen or covered", a.gameObject().name));
    return *px;
}

// The first army with the name decides. If it cannot be pressed the command fails, without trying
// another army of the same name.
Vec2 ScriptRunner::ArmyPoint(const std::string& displayName) const {
    auto* scene = engine_.CurrentScene();
    if (scene)
        for (auto* a : scene->FindObjectsOfType<campaign::Army>())
            if (a->gameObject().name == displayName)
                return PointOfArmy(*a);
    Fail(fmt::format("unknown army \"{}\"", displayName));
}

Vec2 ScriptRunner::ArmyInPoint(const std::string& province) const {
    auto* scene = engine_.CurrentScene();
    auto* p = scene ? FindProvince(*scene, province) : nullptr;
    if (!p) Fail(fmt::format("unknown province \"{}\"", province));
    // Takes the first living army in the list, skipping null and dead entries; later armies are
    // not tried when that one is covered.
    for (auto* a : p->ArmyList)
        if (a && !a->IsDead())
            return PointOfArmy(*a);
    Fail(fmt::format("no army stands in province \"{}\"", province));
}

// Tries just the centre of the button, unlike PressablePoint, so a button with a covered centre
// fails even if its edge is free. `what` is the wording used in the error messages.
Vec2 ScriptRunner::PointOfButton(const platform::Button& button, const std::string& what) const {
    if (!button.gameObject().ActiveInHierarchy()) Fail(fmt::format("{} is hidden", what));
    // The layout is brought up to date before the rectangle is read, otherwise the centre could
    // come from an earlier arrangement.
    engine_.UI().Layout(engine_.ScreenSize());
    const Vec2 c = button.ScreenRect().Center();
    const Vec2 screen = engine_.ScreenSize();
    if (!(c.x >= 0 && c.y >= 0 && c.x < screen.x && c.y < screen.y)) Fail(fmt::format("{} is off screen", what));
    const auto hits = engine_.UI().RaycastAll(c);
    // The front hit must be the button or something below it. With no hit at all the message names
    // "nothing" as the cover.
    if (hits.empty() || !IsSelfOrBelow(&hits.front()->gameObject(), &button.gameObject()))
        Fail(fmt::format("{} is covered by \"{}\"", what,
                         hits.empty() ? std::string("nothing") : hits.front()->gameObject().name));
    return c;
}

Vec2 ScriptRunner::ButtonPoint(const std::string& name) const {
    auto* scene = engine_.CurrentScene();
    // The shown one when several share the name.
    platform::Button* button = nullptr;
    // The first match is kept as a fallback, and a shown match replaces it and ends the search.
    // When all matches are hidden, the fallback lets PointOfButton report "is hidden" instead of
    // "unknown button".
    if (scene)
        for (auto* b : scene->FindObjectsOfType<platform::Button>(true))
            if (b->gameObject().name == name && (!button || b->gameObject().ActiveInHierarchy())) {
                button = b;
                if (b->gameObject().ActiveInHierarchy()) break;
            }
    if (!button) Fail(fmt::format("unknown button \"{}\"", name));
    return PointOfButton(*button, fmt::format("button \"{}\"", name));
}

static campaign::GameMaster* Controller(platform::Engine& engine) {
    auto* scene = engine.CurrentScene();
    return scene ? scene->FindObjectOfType<campaign::GameMaster>(true) : nullptr;
}

// The button on an object, or the first one below it.
static platform::Button* ButtonOn(platform::GameObject* o) {
    if (!o) return nullptr;
    if (auto* b = o->GetComponent<platform::Button>()) return b;
    // Inactive children are searched too, so a hidden button is found here and reported as hidden
    // later rather than as missing.
    auto below = o->GetComponentsInChildren<platform::Button>(true);
    return below.empty() ? nullptr : below.front();
}

Vec2 ScriptRunner::SideMenuPoint() const {
    auto* gm = Controller(engine_);
    if (!gm || !gm->Parts().SliderMenu) Fail("the campaign has no side-menu button");
    return PointOfButton(*gm->Parts().SliderMenu, "the side-menu button");
}

Vec2 ScriptRunner::NodePoint(const std::string& id) const {
    auto* scene = engine_.CurrentScene();
    if (scene)
        for (auto* sb : scene->FindObjectsOfType<tech::SkillButton>(true)) {
            // Buttons without a skill are passed over before the Id is read.
            if (!sb->skill || sb->skill->Id != id) continue;
            auto* b = ButtonOn(&sb->gameObject());
            // Leaves the loop for the final Fail, so a node that has no button is reported as an
            // unknown node.
            if (!b) break;
            return PointOfButton(*b, fmt::format("node \"{}\"", id));
        }
    Fail(fmt::format("unknown node \"{}\"", id));
}

Vec2 ScriptRunner::BuyPoint() const {
    auto* scene = engine_.CurrentScene();
    auto* sm = scene ? scene->FindObjectOfType<tech::SkillManager>(true) : nullptr;
    auto* b = sm ? ButtonOn(sm->ButtonBuy) : nullptr;
    if (!b) Fail("the campaign has no buy button");
    return PointOfButton(*b, "the buy button");
}

Vec2 ScriptRunner::RecruitPoint(int unitType) const {
    auto* gm = Controller(engine_);
    // The unit type is used as an index into the menu's buttons, so its range is checked first.
    // ButtonOn accepts a null entry, which then ends in the same error.
    platform::Button* b = gm && unitType >= 0 && unitType < static_cast<int>(gm->Parts().Buttons.size())
                              ? ButtonOn(gm->Parts().Buttons[unitType])
                              : nullptr;
    if (!b) Fail(fmt::format("the recruitment menu has no button for unit type {}", unitType));
    return PointOfButton(*b, fmt::format("the recruit button \"{}\"", b->gameObject().name));
}

Vec2 ScriptRunner::BoxPoint(int box) const {
    auto* scene = engine_.CurrentScene();
    auto* tm = scene ? scene->FindObjectOfType<battle::TacticMaster>(true) : nullptr;
    // `box` counts from 0 while the messages count from 1: index 0 is reported as "deployment box
    // 1".
    if (!tm || box < 0 || box >= static_cast<int>(tm->Parts().ListBox.size()) || !tm->Parts().ListBox[box])
        Fail(fmt::format("no deployment box {}", box + 1));
    auto* b = tm->Parts().ListBox[box]->GetComponent<platform::Button>();
    if (!b) Fail(fmt::format("deployment box {} has no button", box + 1));
    return PointOfButton(*b, fmt::format("deployment box {}", box + 1));
}

// Arrows are pressed through colliders in the world, so the point comes from PressablePoint and
// not from PointOfButton. The first arrow with this row decides, and a hidden one fails at once.
Vec2 ScriptRunner::ArrowPoint(int row) const {
    auto* scene = engine_.CurrentScene();
    if (scene)
        for (auto* a : scene->FindObjectsOfType<battle::Arrow>(true)) {
            if (a->Inx != row) continue;
            if (!a->gameObject().ActiveInHierarchy()) Fail(fmt::format("the arrow of row {} is hidden", row));
            auto px = PressablePoint(engine_, a->gameObject().Position().xy(), CollidersOf(a->gameObject()),
                                     a->gameObject());
            if (!px) Fail(fmt::format("the arrow of row {} cannot be pressed: off screen or covered", row));
            return *px;
        }
    Fail(fmt::format("no arrow for row {}", row));
}

// Here the index and the messages both count from 0, unlike the deployment boxes.
Vec2 ScriptRunner::PerkPoint(int offer) const {
    auto* scene = engine_.CurrentScene();
    auto* pm = scene ? scene->FindObjectOfType<lords::PerksMenu>(true) : nullptr;
    if (!pm || offer < 0 || offer >= static_cast<int>(pm->PerkList.size()) || !pm->PerkList[offer])
        Fail(fmt::format("no perk offer {}", offer));
    auto* b = ButtonOn(&pm->PerkList[offer]->gameObject());
    if (!b) Fail(fmt::format("perk offer {} has no button", offer));
    return PointOfButton(*b, fmt::format("perk offer {}", offer));
}

// Looks for a pixel with neither a collider nor user interface under it, nearest the middle of the
// screen first.
Vec2 ScriptRunner::EmptyPoint() const {
    const platform::Camera* cam = engine_.MainCamera();
    if (!cam) Fail("no camera");
    engine_.UI().Layout(engine_.ScreenSize());
    const Vec2 screen = engine_.ScreenSize();
    const Vec2 mid = screen / 2;
    std::vector<Vec2> candidates;
    // Cell centres of a 64 x 36 grid. At 1280 x 720 a cell is 20 pixels square, and of the four
    // centres equally near the middle, (630, 350) is generated first and so is tried first.
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 36; ++j)
            candidates.push_back({screen.x * (i + 0.5f) / 64, screen.y * (j + 0.5f) / 36});
    std::stable_sort(candidates.begin(), candidates.end(), [&](Vec2 a, Vec2 b) {
        return (a - mid).SqrLength() < (b - mid).SqrLength();
    });
    const auto physics = engine_.Physics();
    const auto ui = engine_.UI();
    for (Vec2 px : candidates)
        if (!physics.OverlapPoint(cam->ScreenToWorld(px)) && !ui.IsOverUI(px)) return px;
    Fail("no empty point on screen");
}

// Takes two frames. The move comes before the press so the pointer is already in place, and the
// release waits for the next frame so the game sees the button held for one frame.
void ScriptRunner::Press(Vec2 at) {
    push_(Event(InputEvent::Type::PointerMove, at));
    push_(Event(InputEvent::Type::PointerDown, at));
    Frames(1);
    push_(Event(InputEvent::Type::PointerUp, at));
    Frames(1);
}

Vec2 ScriptRunner::PressPoint(const PressCommand& c) const {
    using Target = PressCommand::Target;
    switch (c.target) {
        case Target::Province: return ProvincePoint(c.name);
        case Target::Army: return ArmyPoint(c.name);
        case Target::ArmyIn: return ArmyInPoint(c.name);
        case Target::Button: return ButtonPoint(c.name);
        case Target::Empty: return EmptyPoint();
        case Target::SideMenu: return SideMenuPoint();
        case Target::Node: return NodePoint(c.name);
        case Target::Buy: return BuyPoint();
        case Target::Recruit: return RecruitPoint(c.unitType);
        case Target::Box: return BoxPoint(c.index);
        case Target::Arrow: return ArrowPoint(c.index);
        case Target::Perk: return PerkPoint(c.index);
        case Target::At: break;
    }
    // Reached for a press given by coordinates: the pixel is used as written, with no check for
    // what lies there.
    return c.at;
}

void ScriptRunner::Execute(const ScriptCommand& sc) {
    // Stored before anything else, so an error raised by this command names its own line.
    line_ = sc.line;
    std::visit(
        [this](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, PressCommand>) {
                Press(PressPoint(c));
            } else if constexpr (std::is_same_v<T, KeyCommand>) {
                // The same event serves for press and release with its type changed, so both carry
                // the same key; the key is down for one frame.
                InputEvent e = Event(InputEvent::Type::KeyDown);
                e.key = c.key;
                push_(e);
                Frames(1);
                e.type = InputEvent::Type::KeyUp;
                push_(e);
                Frames(1);
            } else if constexpr (std::is_same_v<T, DragCommand>) {
                push_(Event(InputEvent::Type::PointerMove, c.from));
                push_(Event(InputEvent::Type::PointerDown, c.from));
                Frames(1);
                // The last step has t = 1 and lands on the target before the release. From x 0 to
                // 100 in 4 frames the pointer visits 25, 50, 75 and 100. With 0 frames it goes
                // straight from press to release.
                for (int i = 1; i <= c.frames; ++i) {
                    const float t = static_cast<float>(i) / c.frames;
                    push_(Event(InputEvent::Type::PointerMove, c.from + (c.to - c.from) * t));
                    Frames(1);
                }
                push_(Event(InputEvent::Type::PointerUp, c.to));
                Frames(1);
            } else if constexpr (std::is_same_v<T, WheelCommand>) {
                // One event and one frame per notch: -3 becomes three events of -1 over three
                // frames.
                const int n = std::abs(c.notches);
                for (int i = 0; i < n; ++i) {
                    InputEvent e = Event(InputEvent::Type::Wheel);
                    e.wheel = c.notches > 0 ? 1.0f : -1.0f;
                    push_(e);
                    Frames(1);
                }
            } else if constexpr (std::is_same_v<T, PinchCommand>) {
                // `spread` is half the distance between the fingers: with the centre at x 400 and
                // a spread of 50 they sit at 350 and 450. The finger ids must stay the same from
                // touch down to touch up for the moves to belong to the same touches.
                auto fingers = [&](InputEvent::Type type, float spread) {
                    for (int f = 0; f < 2; ++f) {
                        InputEvent e = Event(type, c.center + Vec2{f == 0 ? -spread : spread, 0});
                        e.fingerId = 101 + f;
                        push_(e);
                    }
                };
                fingers(InputEvent::Type::TouchDown, c.from);
                Frames(1);
                // Both fingers move before the frame runs, so the centre of the pinch stays put
                // while the spread goes from `from` to `to`.
                for (int i = 1; i <= c.frames; ++i) {
                    fingers(InputEvent::Type::TouchMove,
                            c.from + (c.to - c.from) * static_cast<float>(i) / c.frames);
                    Frames(1);
                }
                fingers(InputEvent::Type::TouchUp, c.to);
                Frames(1);
            } else if constexpr (std::is_same_v<T, WaitCommand>) {
                // A negative `seconds` means the wait is given in frames. Seconds are rounded up
                // to whole frames, and the small subtraction absorbs float error: a quotient of
                // 30.00001 gives 30 frames, not 31, while 30.2 still gives 31.
                if (c.seconds >= 0)
                    Frames(static_cast<int>(std::ceil(c.seconds / kFrameSeconds - 1e-4f)));
                else
                    Frames(c.frames);
            } else if constexpr (std::is_same_v<T, AwaitCommand>) {
                // Pressable: shown, uncovered and taking presses (the end of the turn's button
                // takes none during the computers' turns).
                auto ready = [&] {
                    // Called for its checks, and the point is dropped: it throws when the button
                    // is unknown, hidden or covered. It also throws without a scene, which is why
                    // the next line can use the current scene unchecked.
                    ButtonPoint(c.button);
                    for (auto* b : engine_.CurrentScene()->FindObjectsOfType<platform::Button>())
                        if (b->gameObject().name == c.button && b->interactable) return true;
                    return false;
                };
                // Checks first and then runs a frame, up to `c.frames` times. A ScriptError here
                // just means the button is not ready yet.
                for (int i = 0; i < c.frames; ++i) {
                    try {
                        if (ready()) return;
                    } catch (const ScriptError&) {
                    }
                    Frames(1);
                }
                // One last check after the final frame, outside the try, so the reason ButtonPoint
                // gives reaches the caller. A button that is reachable but not interactable gets
                // the message here.
                if (!ready()) Fail(fmt::format("button \"{}\" takes no presses", c.button));
            } else if constexpr (std::is_same_v<T, ShotCommand>) {
                // Without a callback the command does nothing.
                if (onShot) onShot(c.name);
            }
        },
        sc.cmd);
}

void ScriptRunner::Run(const std::vector<ScriptCommand>& commands) {
    for (const auto& c : commands) {
        if (engine_.QuitRequested()) break;
        // A change of scene is noticed between commands, by comparing addresses, and onScene runs
        // before the next command acts on the new scene. A scene that appears during the last
        // command is not announced by this call.
        if (auto* scene = engine_.CurrentScene(); scene && scene != lastScene_) {
            lastScene_ = scene;
            if (onScene) onScene(*scene);
        }
        Execute(c);
    }
}

HeadlessGame::HeadlessGame(const Options& o) : options_(o) {
    const std::filesystem::path data = o.dataDir.empty() ? DefaultHeadlessDataFolder()
                                                         : std::filesystem::path(o.dataDir);
    EnsureFolder(data);
    // Without a seed option the run uses 1, so plain runs start from the same seed.
    const uint64_t seed = o.seed.value_or(1);
    auto backendOwner = std::make_unique<platform::HeadlessBackend>(
        Vec2{static_cast<float>(o.windowWidth), static_cast<float>(o.windowHeight)},
        ScriptRunner::kFrameSeconds, AudioFolder(o));
    // The plain pointer is taken before ownership moves into the engine below, and is valid as
    // long as the engine keeps the backend.
    backend_ = backendOwner.get();
    backend_->SetDrawListsRead(false);  // the dump reads the scene, never the frames
    engine_ = std::make_unique<platform::Engine>(std::move(backendOwner), seed, data, AssetsFolder(o));
    auto& engine = *engine_;
    engine.SetLogQuiet(true);
    engine.Log(StartLine(seed, o, data));
    // The run's settings reach every campaign scene as it is built, whichever way it starts.
    if (o.menu)
        StartMenu(engine, o.Campaign());
    else
        StartCampaign(engine, o.map, o.color, o.continueGame, o.IdleWarningOn(), o.difficulty, o.passiveComputers);
    runner_ = std::make_unique<ScriptRunner>(engine, *backend_, o.script);
    runner_->Frames(1);  // start-up of the scene
    // Read after the first frame, so that a save error set while the scene starts up is included.
    refusedSave = SaveErrorOf(engine);
}

std::string HeadlessGame::Dump() { return MakeDump(*engine_).dump(2) + "\n"; }

// Returns 0 when the script and the extra frames ran through, and 1 after any exception caught
// here, with its message on `err`.
int RunHeadless(const Options& o, std::ostream& err) {
    try {
        std::vector<ScriptCommand> script;
        // Loaded before the game is built, so a script that cannot be read stops the run before
        // anything starts.
        if (!o.script.empty()) script = LoadScript(o.script);
        HeadlessGame game(o);
        // A refused save is reported but does not end the run or change the exit code.
        if (!game.refusedSave.empty()) err << "marchlands: " << game.refusedSave << "\n";
        game.Runner().Run(script);
        game.Runner().Frames(o.quitAfterFrames);
        // Comes last, so a failed script command throws past it and no dump is written for that
        // run.
        if (!o.dump.empty()) WriteFileAtomically(o.dump, game.Dump());
        return 0;
    } catch (const ScriptError& e) {
        err << "marchlands: " << e.what() << "\n";
    } catch (const campaign::MapDataError& e) {
        err << "marchlands: " << e.what() << "\n";
    } catch (const std::exception& e) {
        err << "marchlands: " << e.what() << "\n";
    }
    return 1;
}

}  // namespace frontend
