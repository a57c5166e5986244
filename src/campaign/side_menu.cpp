#include "campaign/side_menu.h"

#include "audio/common_and_global.h"
#include "audio/sound_on_off.h"
#include "audio/sound_scene.h"
#include "campaign/computer_turn.h"
#include "campaign/game_master.h"
#include "campaign/recruit_menu.h"
#include "campaign/scene_parts.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "tech/param_panels.h"
#include "tech/skill.h"

namespace campaign {

using platform::AnimationClip;
using platform::AnimatorTransition;
using platform::Color;
using platform::GameObject;
using platform::Vec2;

using parts::AddImage;
using parts::AddLabel;
using parts::Child;

namespace {
using platform::palette::kInk;
// The panel: width in reference pixels, and how long it takes to slide.
constexpr float kPanelWidth = 1560;
// Used both as the length of the slide clips and as the time scale of their curves, so the panel
// arrives just as the state ends.
constexpr float kSlideSeconds = 0.3f;
// Closed, the panel waits this far left of its place (beyond the screen's edge).
constexpr float kClosedOffset = -(kPanelWidth + 80);
// The strip across the panel's top holding its title, the treasury, the sound switch and close.
constexpr float kHeaderHeight = 118;

AnimationClip Clip(const char* name, float length, bool loop) {
    return AnimationClip{name, length, loop, {}, {}, {}, {}, {}};
}
// Covers 86 percent of the way in the first 60 percent of the time. Opening runs from -1640 to 0
// and has its middle key at -229.6 after 0.18 s.
platform::Curve Ease(float from, float to) {
    return platform::Curve{{{0, from}, {kSlideSeconds * 0.6f, from + (to - from) * 0.86f}, {kSlideSeconds, to}}};
}
}  // namespace

// Reads the flag, not the animator's state, so the menu counts as open from the moment it starts
// to open and as closed from the moment it starts to close.
bool SliderMenuAnimation::IsOpen() const {
    auto* anim = PanelMenu ? PanelMenu->GetComponent<platform::Animator>() : nullptr;
    return anim && anim->GetBool("ShowSlideMenu");
}

void SliderMenuAnimation::ShowHideMenu() {
    if (!PanelMenu) return;
    if (GM) {
        GM->DestroyAllLine();
        GM->ResetArmyAndProvinces();
    }
    auto* anim = PanelMenu->GetComponent<platform::Animator>();
    if (!anim) return;
    const bool open = !anim->GetBool("ShowSlideMenu");
    if (open && TextDifficulty && GM && GM->Parts().AI)
        TextDifficulty->text = std::string("Opponents: ") + campaign::DifficultyName(GM->Parts().AI->Level);
    anim->SetBool("ShowSlideMenu", open);
    if (GM) GM->IsSliderOpen = open;
    // The status bar would stand out beside the open panel on a wide screen; the panel's header
    // shows the treasury meanwhile.
    if (GM && GM->Parts().StatusBar) GM->Parts().StatusBar->SetActive(!open);
}

void SliderMenuAnimation::Update(float /*dt*/) {
    if (!IsOpen() || !engine().Input().KeyPressed(platform::Key::Escape)) return;
    if (const tech::SkillManager* sm = GM ? GM->Parts().SM : nullptr)
        if ((sm->DM && sm->DM->IsOpen()) || (sm->FM && sm->FM->IsOpen())) return;
    if (GM && GM->Parts().CommonAndGlobal) GM->Parts().CommonAndGlobal->OnSlider(GM->IsSliderOpen);
    ShowHideMenu();
}

SideMenu BuildSideMenu(GameObject& canvasRoot, GameMaster& gm) {
    SideMenu out;

    // The panel, at the left edge over the whole height; closed it waits beyond the edge.
    GameObject& panel = Child(canvasRoot, "SlideMenu");
    auto& back = AddImage(panel, "menus/side_menu", {0, 0}, {kPanelWidth, 0});
    back.anchorMin = {0, 0};
    back.anchorMax = {0, 1};
    back.pivot = {0, 0.5f};
    back.raycastTarget = true;  // nothing under the open panel is pressed
    auto& anim = panel.AddComponent<platform::Animator>();
    anim.states["Closed"] = Clip("Closed", 1, true);
    anim.states["Opening"] = Clip("Opening", kSlideSeconds, false);
    anim.states["Open"] = Clip("Open", 1, true);
    anim.states["Closing"] = Clip("Closing", kSlideSeconds, false);
    anim.entryState = "Closed";
    using When = AnimatorTransition::When;
    anim.transitions = {{"Closed", "Opening", When::FlagTrue, "ShowSlideMenu", 0},
                        {"Closing", "Opening", When::FlagTrue, "ShowSlideMenu", 0},
                        {"Opening", "Open", When::ClipEnd, "", 0},
                        {"Open", "Closing", When::FlagFalse, "ShowSlideMenu", 0},
                        {"Opening", "Closing", When::FlagFalse, "ShowSlideMenu", 0},
                        {"Closing", "Closed", When::ClipEnd, "", 0}};
    auto& slide = panel.AddComponent<UISlide>();
    slide.tracks["Closed"].x = platform::Curve{{{0, kClosedOffset}}};
    slide.tracks["Opening"].x = Ease(kClosedOffset, 0);
    slide.tracks["Closing"].x = Ease(0, kClosedOffset);

    auto& controller = panel.AddComponent<SliderMenuAnimation>();
    controller.PanelMenu = &panel;
    controller.GM = &gm;

    // Header: title, treasury, sound switch, close.
    GameObject& header = Child(panel, "Header");
    auto& headerRect = header.AddComponent<platform::UIElement>();
    headerRect.anchorMin = {0, 0};
    headerRect.anchorMax = {1, 0};
    headerRect.pivot = {0.5f, 0};
    headerRect.sizeDelta = {0, kHeaderHeight};
    // The title over the opponents' difficulty, left of the idle-warning switch and its caption, on
    // a plate of their own: the panel's art stretches with the screen's height, and its inner frame
    // line would run through them on a 4:3 screen.
    auto& titlePlate = AddImage(Child(header, "TitlePlate"), "", {190, 16}, {680, 76}, {0.94f, 0.89f, 0.76f, 1});
    titlePlate.anchorMin = titlePlate.anchorMax = {0, 0.5f};
    titlePlate.pivot = {0, 0.5f};
    auto& title = AddLabel(Child(header, "Title"), 38, kInk, {205, 0}, {420, 44}, -1);
    title.text = "Technology";
    title.anchorMin = title.anchorMax = {0, 0.5f};
    title.pivot = {0, 0.5f};
    auto& difficulty = AddLabel(Child(header, "Difficulty"), 24, kInk, {207, 38}, {420, 32}, -1);
    difficulty.text = "Opponents: Normal";
    difficulty.anchorMin = difficulty.anchorMax = {0, 0.5f};
    difficulty.pivot = {0, 0.5f};
    controller.TextDifficulty = &difficulty;

    GameObject& treasury = Child(header, "Treasury");
    auto& plate = AddImage(treasury, "ui/badge", {-330, 0}, {250, 76});
    plate.anchorMin = plate.anchorMax = {1, 0.5f};
    plate.pivot = {1, 0.5f};
    AddImage(Child(treasury, "Coin"), "ui/coin", {-80, 0}, {54, 54});
    gm.EditParts().TextKaznaTree = &AddLabel(Child(treasury, "TextKaznaTree"), 40, {0.97f, 0.94f, 0.86f, 1}, {24, 0}, {150, 60});

    // The sound switch lives here.
    GameObject& soundObj = Child(header, "SoundOnOff");
    auto& soundImg = AddImage(soundObj, "ui/sound_on", {-196, 0}, {86, 86});
    soundImg.anchorMin = soundImg.anchorMax = {1, 0.5f};
    soundImg.pivot = {1, 0.5f};
    auto& soundSwitch = audio::AddSoundOnOff(soundObj, &soundImg, "ui/sound_on", "ui/sound_off");
    auto& soundButton = soundObj.AddComponent<platform::Button>();
    audio::SoundOnOff* switchp = &soundSwitch;
    soundButton.onClick.push_back([switchp] { switchp->SetOnOffSound(); });

    GameObject& close = Child(header, "CloseSideMenu");
    auto& closeImg = AddImage(close, "menus/close", {-70, 0}, {86, 86});
    closeImg.anchorMin = closeImg.anchorMax = {1, 0.5f};
    closeImg.pivot = {1, 0.5f};
    auto& closeButton = close.AddComponent<platform::Button>();

    // The skill tree fills the rest.
    GameObject& area = Child(panel, "TreeArea");
    auto& areaRect = area.AddComponent<platform::UIElement>();
    areaRect.Stretch();
    areaRect.anchoredPosition = {0, kHeaderHeight / 2};
    areaRect.sizeDelta = {-40, -kHeaderHeight - 24};

    // The button that opens and closes it, at the top-left corner, above the panel.
    GameObject& buttonObj = Child(canvasRoot, "SliderMenu");
    auto& buttonImg = AddImage(buttonObj, "menus/side_menu_button", {26, 18}, {128, 112});
    buttonImg.anchorMin = buttonImg.anchorMax = {0, 0};
    buttonImg.pivot = {0, 0};
    auto& button = buttonObj.AddComponent<platform::Button>();

    SliderMenuAnimation* cp = &controller;
    GameMaster* gmp = &gm;
    auto toggle = [cp, gmp] {
        if (gmp->Parts().CommonAndGlobal) gmp->Parts().CommonAndGlobal->OnSlider(gmp->IsSliderOpen);
        cp->ShowHideMenu();
    };
    button.onClick.push_back(toggle);
    closeButton.onClick.push_back(toggle);

    gm.EditParts().SliderMenu = &button;
    gm.EditParts()._sliderMenu = &controller;
    out.controller = &controller;
    out.panel = &panel;
    out.TreeArea = &area;
    return out;
}

}  // namespace campaign
