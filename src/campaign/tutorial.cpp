// The tutorial: two pages over the dimmed map at the start of a new campaign. While it is open
// the turn cannot be ended and nothing can be bought; the recruitment menu stays in sight.
#include <string>

#include "campaign/game_master.h"
#include "campaign/overlays.h"
#include "campaign/scene_parts.h"
#include "platform/engine.h"
#include "platform/menu_panel.h"
#include "platform/ui.h"

namespace campaign {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

using parts::AddImage;
using parts::AddLabel;
using parts::Child;

namespace {
using platform::palette::kInk;
constexpr Color kDim = platform::palette::Dim(0.5f);
constexpr Vec2 kPanelSize{1500, 700};
// Between the status bar and the recruitment menu, clear of the end-turn control.
constexpr Vec2 kPanelCentre{-20, -79};

// One column of a page. The strings are literals, so the pointers stay valid for the whole run.
struct Section {
    const char* picture;
    Vec2 pictureSize;
    const char* heading;
    const char* text;
};

struct Page {
    const char* title;
    Section sections[2];
};

// The count of two is also built into BuildTutorial's loop and into NextTutorial, which switches
// between entries 0 and 1. A third page would need changes in both.
const Page kPages[2] = {
    {"Welcome, my lord",
     {{"frontend/tut_map", {240, 184}, "The map",
       "The provinces in your colour are yours; each pays its income into your treasury at the start "
       "of your turn. Press one of your armies: the provinces it can reach light up. Press one to "
       "march there, one army move per turn. Marching onto an enemy army starts a battle; onto one of "
       "your own opens the exchange of soldiers."},
      {"frontend/tut_recruit", {240, 184}, "Recruitment",
       "With one of your armies or provinces selected, the menu at the bottom left buys infantry, "
       "archers, cavalry or a lord, one per press, at the price on the button. In a province without "
       "an army the first soldier raises a new one. An army holds one lord at most."}}},
    {"Skills and battles",
     {{"frontend/tut_skills", {240, 184}, "The skill tree",
       "The book at the top left opens the skill tree. Press a node to read it and buy it when you can "
       "pay: skills raise your soldiers' attack, defence and speed, change their prices and arms, and "
       "teach formations."},
      {"frontend/tut_battle", {240, 184}, "Battles",
       "When armies meet, resolve the battle at once or fight it: send soldiers row by row from the "
       "boxes at the bottom, each costs morale. The side that is wiped out, or pushed off the field, "
       "loses. Take every province of the other lords to win; end your turn at the bottom right."}}},
};

GameObject& BuildPage(GameObject& panel, int index) {
    const Page& page = kPages[index];
    GameObject& obj = Child(panel, ("Page" + std::to_string(index)).c_str());
    obj.AddComponent<platform::UIElement>().Stretch();
    AddLabel(Child(obj, "Title"), 52, kInk, {0, -292}, {1300, 70}).text = page.title;
    // Two columns, each a picture with its heading beside it and the text below.
    for (int s = 0; s < 2; ++s) {
        const Section& sec = page.sections[s];
        // Clear of the frame on both sides and of each other.
        const float x = s == 0 ? -350.0f : 350.0f;
        GameObject& section = Child(obj, ("Section" + std::to_string(s)).c_str());
        section.AddComponent<platform::UIElement>().Stretch();
        AddImage(Child(section, "Picture"), sec.picture, {x - 210, -150}, sec.pictureSize);
        auto& heading = AddLabel(Child(section, "Heading"), 38, kInk, {x + 130, -150}, {400, 60}, -1);
        heading.text = sec.heading;
        auto& text = AddLabel(Child(section, "Text"), 25, kInk, {x, 95}, {620, 270}, -1);
        text.bold = false;
        text.text = sec.text;
    }
    return obj;
}
}  // namespace

void GameMaster::StartTutorial() {
    // Without its overlay the tutorial could never be closed: the campaign would stay blocked.
    if (!_parts.Tutorial) return;
    IsTutorial = true;
    if (_parts.MenuRecruit) _parts.MenuRecruit->SetActive(true);
    if (_parts.Tutorial) _parts.Tutorial->SetActive(true);
    if (_parts.LordButton) _parts.LordButton->SetActive(true);
    if (_parts.TutorialList.size() >= 2) {
        if (_parts.TutorialList[0]) _parts.TutorialList[0]->SetActive(true);
        if (_parts.TutorialList[1]) _parts.TutorialList[1]->SetActive(false);
    }
    if (_parts.SliderMenu) _parts.SliderMenu->interactable = false;
    TutInt = 0;
    if (_parts.CloudyBack) _parts.CloudyBack->SetActive(true);
}

void GameMaster::NextTutorial() {
    const bool toFirst = TutInt != 0;
    if (_parts.TutorialList.size() >= 2) {
        if (_parts.TutorialList[0]) _parts.TutorialList[0]->SetActive(toFirst);
        if (_parts.TutorialList[1]) _parts.TutorialList[1]->SetActive(!toFirst);
    }
    if (_parts.TutorialNextButtonText) _parts.TutorialNextButtonText->text = toFirst ? "Next" : "Prev";
    TutInt = toFirst ? 0 : 1;
}

void GameMaster::CloseTutorial() {
    IsTutorial = false;
    if (_parts.LordButton) _parts.LordButton->SetActive(false);
    if (_parts.MenuRecruit) _parts.MenuRecruit->SetActive(false);
    if (_parts.Tutorial) _parts.Tutorial->SetActive(false);
    if (_parts.SliderMenu) _parts.SliderMenu->interactable = true;
    TutInt = 0;
    if (_parts.TutorialNextButtonText) _parts.TutorialNextButtonText->text = "Next";
    if (_parts.CloudyBack) _parts.CloudyBack->SetActive(false);
}

void BuildTutorial(platform::Scene& scene, GameMaster& gm) {
    GameObject& root = scene.CreateObject("TutorialCanvas");
    root.AddComponent<platform::Canvas>().sortOrder = 5;

    // The dimming takes the presses meant for the map; the interface above stays pressable.
    GameObject& cloudy = platform::parts::AddMenu(root, "CloudyBack", kDim);
    cloudy.SetActive(false);
    gm.EditParts().CloudyBack = &cloudy;

    // The panel beside the veil, not on it: the two are shown and hidden on their own.
    GameObject& tutorial = platform::parts::AddPanel(root, "Tutorial", "frontend/panel", kPanelCentre, kPanelSize);
    for (int i = 0; i < 2; ++i) gm.EditParts().TutorialList.push_back(&BuildPage(tutorial, i));

    GameMaster* gmp = &gm;
    auto button = [&](const char* name, const char* caption, Vec2 pos, Vec2 size, void (GameMaster::*handler)()) {
        return &platform::parts::AddButton(tutorial, name, "frontend/button", pos, size, caption, size.y * 0.42f, kInk,
                                           [gmp, handler] { (gmp->*handler)(); })
                    .caption;
    };
    gm.EditParts().TutorialNextButtonText =
        button("TutorialNext", "Next", {-230, 300}, {340, 80}, &GameMaster::NextTutorial);
    button("TutorialClose", "To the campaign", {230, 300}, {440, 80}, &GameMaster::CloseTutorial);
    tutorial.SetActive(false);
    gm.EditParts().Tutorial = &tutorial;
    if (gm.EditParts().Buttons.size() > 3) gm.EditParts().LordButton = gm.EditParts().Buttons[3];
}

}  // namespace campaign
