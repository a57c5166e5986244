// The side menu: opened and closed from its button, it covers the map and takes the selection.
#include "audio/sound_on_off.h"
#include "campaign/recruit_menu.h"
#include "campaign/side_menu.h"
#include "campaign_fixture.h"

namespace campaign::test {
namespace {

// Tests the side menu on the campaign fixture, opening and closing it by its button, by
// ShowHideMenu, by Escape and by ending the turn. Two things are followed: the flag IsSliderOpen,
// which changes at once, and the panel, which needs frames to slide to its place. The tests also
// check what an open menu does to the rest of the campaign: the selection is dropped, the map
// ignores presses and the status bar is hidden. BuildWithMenus has to run first in each test, as
// it fills side.
class SideMenuTest : public CampaignTest {
protected:
    // Build comes first because it makes the scene and gm that both menus are attached to. The
    // closing frame runs the new objects once before a test uses them.
    void BuildWithMenus() {
        Build();
        auto& canvas = *scene().FindByName("Canvas");
        BuildRecruitMenu(canvas, *gm);
        side = BuildSideMenu(canvas, *gm);
        engine->Frame();
    }
    // The layout is computed first so that the centre is where the button stands now, not where it
    // stood before the last change.
    void PressButton(platform::Button& b) {
        engine->UI().Layout(engine->ScreenSize());
        const platform::Vec2 c = b.ScreenRect().Center();
        Push(platform::InputEvent::Type::PointerMove, c);
        Push(platform::InputEvent::Type::PointerDown, c);
        engine->Frame();
        Push(platform::InputEvent::Type::PointerUp, c);
        engine->Frame();
    }
    // Left edge of the panel in pixels after a fresh layout: 0 when fully open, below 0 while it
    // is closed or sliding.
    float PanelLeft() {
        engine->UI().Layout(engine->ScreenSize());
        return side.panel->GetComponent<platform::Image>()->ScreenRect().x;
    }
    SideMenu side;
};

TEST_F(SideMenuTest, SlidesInFromItsButtonTakingTheSelectionAndOutAgain) {
    BuildWithMenus();
    // Left edge plus width is the right edge, so with a left edge of -500 and a width of 400 it
    // would lie at -100, wholly off screen.
    EXPECT_LT(PanelLeft() + side.panel->GetComponent<platform::Image>()->ScreenRect().w, 0) << "closed: off screen";
    Army* a = ArmyIn("Middle");
    PressWorld(a->gameObject().Position().xy());
    // Lines must exist now, or finding none after the menu opens would prove nothing.
    ASSERT_FALSE(gm->Selection().LineList.empty());

    PressButton(*gm->Parts().SliderMenu);
    EXPECT_TRUE(gm->IsSliderOpen);
    EXPECT_TRUE(gm->Selection().LineList.empty());
    EXPECT_EQ(gm->Selection().CurrentArmy, nullptr);
    EXPECT_EQ(gm->Selection().CurrentProvince, nullptr);
    Frames(2);
    EXPECT_LT(PanelLeft(), 0) << "still sliding";
    Frames(30);
    EXPECT_EQ(side.controller->PanelMenu->GetComponent<platform::Animator>()->CurrentState(), "Open");
    EXPECT_FLOAT_EQ(PanelLeft(), 0);
    EXPECT_FALSE(gm->Parts().MenuRecruit->ActiveInHierarchy()) << "no selection, no recruitment menu";

    PressButton(*gm->Parts().SliderMenu);
    EXPECT_FALSE(gm->IsSliderOpen);
    Frames(30);
    EXPECT_LT(PanelLeft(), 0);
}

// On a wide screen the status bar would stand out beside the open panel: it goes while the panel is
// open (the panel's header carries the treasury) and comes back when it closes.
TEST_F(SideMenuTest, TheStatusBarGivesWayWhileItIsOpen) {
    BuildWithMenus();
    auto& canvas = *scene().FindByName("Canvas");
    auto& bar = scene().CreateObject("StatusBar", &canvas);
    bar.AddComponent<platform::Image>();
    // The bar is made by the test, so the GameMaster has to be told about it before the menu can
    // hide it.
    gm->EditParts().StatusBar = &bar;
    PressButton(*gm->Parts().SliderMenu);
    ASSERT_TRUE(gm->IsSliderOpen);
    EXPECT_FALSE(bar.ActiveSelf());
    PressButton(*gm->Parts().SliderMenu);
    EXPECT_TRUE(bar.ActiveSelf());
}

TEST_F(SideMenuTest, WhileOpenTheMapTakesNoPress) {
    BuildWithMenus();
    gm->Parts()._sliderMenu->ShowHideMenu();
    Army* a = ArmyIn("Middle");
    // The handlers are called directly, past the interface that would otherwise catch the pointer,
    // so the army and the province must refuse the press themselves.
    a->OnPointerDown();
    P("Middle")->OnPointerDown();
    EXPECT_EQ(gm->Selection().CurrentArmy, nullptr);
    EXPECT_EQ(gm->Selection().CurrentProvince, nullptr);
    EXPECT_FALSE(P("Middle")->IsSelected);
}

TEST_F(SideMenuTest, EndingTheTurnClosesIt) {
    BuildWithMenus();
    gm->Parts()._sliderMenu->ShowHideMenu();
    ASSERT_TRUE(gm->IsSliderOpen);
    gm->EndTurn();
    EXPECT_FALSE(gm->IsSliderOpen);
    // The flag in the GameMaster and the controller's own state must agree.
    EXPECT_FALSE(side.controller->IsOpen());
    EXPECT_FALSE(gm->Parts().SliderMenu->interactable) << "out of reach in computer turns";
}

TEST_F(SideMenuTest, EscapeClosesIt) {
    BuildWithMenus();
    gm->Parts()._sliderMenu->ShowHideMenu();
    Frames(2);
    PressKey(platform::Key::Escape);
    engine->Frame();
    EXPECT_FALSE(gm->IsSliderOpen);
    // If Escape merely toggled the menu, this second press would open it again.
    PressKey(platform::Key::Escape);
    engine->Frame();
    EXPECT_FALSE(gm->IsSliderOpen) << "a closed menu stays closed";
}

TEST_F(SideMenuTest, HoldsTheSoundSwitchAndTheTreasury) {
    BuildWithMenus();
    auto* sound = scene().FindObjectOfType<audio::SoundOnOff>();
    ASSERT_NE(sound, nullptr);
    bool inPanel = false;
    // Climbs from the switch to the root; the panel must be among its ancestors, at whatever
    // depth.
    for (auto* o = &sound->gameObject(); o; o = o->Parent()) inPanel |= o == side.panel;
    EXPECT_TRUE(inPanel);
    gm->PlayerMoneyList[1] = 345;
    // The treasury was written directly, so the texts have to be refreshed by hand.
    gm->RefreshMoneyText();
    EXPECT_EQ(gm->Parts().TextKaznaTree->text, "345");
}

}  // namespace
}  // namespace campaign::test
