/*
 * Checks that equipment records end up as the right pictures on unit figures. A test writes
 * variants into a player's record, builds a figure with a dressing component that points at the
 * shared controller sm, and runs frames so the component can start and dress it; then it reads the
 * sprite names back. Battle units read their owner's record, menu figures read player 1's. Fields
 * and records have to be set before the frame that dresses the figure, as later changes show only
 * on a new dressing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "art_fixture.h"
#include "platform/ui.h"
#include "tech/equipment.h"
#include "tech/param_panels.h"
#include "tech/skill.h"
#include "tech/skill_arr.h"
#include "tech/unit_figure.h"

namespace {

using art_test::Manifest;
using platform::GameObject;
using tech::UnitFigure;

// Records for players 0..2 held by a skill controller that is not in the scene (nothing else of
// the tree runs).
struct EquipmentTest : art_test::SceneFixture {
    EquipmentTest() {
        for (int p = 0; p < 3; ++p) {
            // Each record has its own heap allocation, so the raw pointers given to sm stay valid
            // while the vector grows. The index in the list is the player number.
            records.push_back(std::make_unique<tech::SkillArr>());
            records.back()->IniciaceLists(sm);
            sm.ScriptableObjList.push_back(records.back().get());
        }
    }
    tech::SkillArr& record(int p) { return *records[p]; }

    // Reads the Sprite component, so it suits world figures; the screen figure's test reads Image
    // instead.
    static std::string Art(const UnitFigure& f, const char* part) {
        return f.Part(part)->GetComponent<platform::Sprite>()->sprite;
    }

    // Counts the TurnSwap calls as well as keeping the last value, so a flag that was never sent
    // differs from one sent as false.
    struct Unit {
        UnitFigure* figure = nullptr;
        tech::SpriteChange* change = nullptr;
        int swapCalls = 0;
        bool swap = false;
    };
    // A battle unit of `type` owned by `owner`, dressed when it starts (the next frame).
    Unit& MakeUnit(int type, int owner) {
        units.push_back(std::make_unique<Unit>());
        Unit& u = *units.back();
        GameObject& o = scene().CreateObject("Unit");
        u.figure = &tech::BuildUnitFigure(o, *Manifest().ForType(type));
        u.change = &o.AddComponent<tech::SpriteChange>();
        u.change->_sm = &sm;
        u.change->_inx = type;
        u.change->_playerOwn = owner;
        // Capturing u by reference holds up because units stores pointers: adding more units moves
        // the pointers, not the Unit objects.
        u.change->TurnSwap = [&u](bool s) {
            u.swap = s;
            ++u.swapCalls;
        };
        return u;
    }

    tech::SkillManager sm;
    std::vector<std::unique_ptr<tech::SkillArr>> records;
    std::vector<std::unique_ptr<Unit>> units;
};

TEST_F(EquipmentTest, InfantryWeaponChoosesTheAttackFlag) {
    const std::vector<std::pair<int, bool>> cases = {{0, true}, {1, true}, {2, true}, {3, false}, {4, true}};
    std::vector<Unit*> made;
    for (auto [variant, swap] : cases) {
        record(1).AdPartsOfBody(0, "Weapon", variant);
        made.push_back(&MakeUnit(0, 1));
        // All five units share record 1, so each has to be dressed before the next variant
        // overwrites the entry.
        Frames(1);
    }
    // Checked after all five were made: the first unit has lived through five frames by now, yet
    // must have been told its flag once and still hold weapon_0.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("Weapon " + std::to_string(cases[i].first));
        EXPECT_EQ(made[i]->swapCalls, 1);
        EXPECT_EQ(made[i]->swap, cases[i].second);
        EXPECT_EQ(Art(*made[i]->figure, "Weapon"), "units/infantry/weapon_" + std::to_string(cases[i].first));
    }
    // Other types have no such flag.
    record(1).AdPartsOfBody(2, "Weapon", 1);
    Unit& rider = MakeUnit(2, 1);
    Frames(1);
    EXPECT_EQ(rider.swapCalls, 0);
    EXPECT_EQ(Art(*rider.figure, "Weapon"), "units/cavalry/weapon_1");
}

TEST_F(EquipmentTest, HorseCroupIsDrawnAtSixUnderARiderAndEightUnderALord) {
    for (int type : {2, 3}) {
        SCOPED_TRACE("type " + std::to_string(type));
        record(1).AdPartsOfBody(type, "HorseCroup", 2);
        Unit& u = MakeUnit(type, 1);
        // Whatever the figure had before, the dressing decides.
        u.figure->SetOrder(*u.figure->Part("HorseCroup")->GetComponent<platform::Sprite>(), 0);
        Frames(1);
        EXPECT_EQ(u.figure->PartOrder("HorseCroup"), type == 3 ? tech::kCroupOrderLord : tech::kCroupOrderRider);
        EXPECT_EQ(Art(*u.figure, "HorseCroup"), std::string("units/") + (type == 3 ? "lord" : "cavalry") + "/horsecroup_2");
    }
}

TEST_F(EquipmentTest, ShieldEntryPicksFromTheShieldListWithoutASelector) {
    record(1).AdPartsOfBody(0, "Shield", 1);
    Unit& u = MakeUnit(0, 1);
    Frames(1);
    EXPECT_EQ(Art(*u.figure, "Shield"), "units/infantry/shield_1");
    ASSERT_NE(record(1).PartsOfBodyGrantDict[0].Find("Shield"), nullptr);

    // A rig with no selectors at all cannot show it: the entry goes like any other.
    Unit& bare = MakeUnit(0, 2);
    record(2).AdPartsOfBody(0, "Shield", 2);
    // Emptied before the first frame, so the dressing finds no selectors. It then leaves shield_0
    // in place and removes the entry, although the rig still has its shield list.
    bare.figure->SpritesReslover.clear();
    Frames(1);
    EXPECT_EQ(Art(*bare.figure, "Shield"), "units/infantry/shield_0");
    EXPECT_EQ(record(2).PartsOfBodyGrantDict[0].Find("Shield"), nullptr);
}

TEST_F(EquipmentTest, OnlyBattleUnitsDropWhatTheirRigCannotShow) {
    // No infantry selector is called Cape, while Armor is one that the rig has, so one entry
    // should go and the other stay.
    record(1).AdPartsOfBody(0, "Cape", 1);
    record(1).AdPartsOfBody(0, "Armor", 1);

    GameObject& panel = scene().CreateObject("Panel");
    panel.AddComponent<tech::WarriorParam>().IndexWarrior = 0;
    UnitFigure& panelFig = tech::BuildUnitFigure(panel, *Manifest().ForType(0));
    auto& interior = panelFig.gameObject().AddComponent<tech::SpriteChangerInterior>();
    interior._sm = &sm;

    GameObject& recruit = scene().CreateObject("RecruitInf");
    UnitFigure& recruitFig = tech::BuildUnitFigure(recruit, *Manifest().ForType(0));
    auto& rc = recruit.AddComponent<tech::RecruitSpriteChanger>();
    rc._sm = &sm;
    rc.Inx = 0;

    Frames(2);
    for (UnitFigure* f : {&panelFig, &recruitFig}) {
        EXPECT_EQ(Art(*f, "Torso"), "units/infantry/torso_1");
        EXPECT_FALSE(f->Mantle->ActiveSelf()) << "armour hides the mantle";
    }
    EXPECT_EQ(interior._listOnRemove, std::vector<std::string>{"Cape"});
    EXPECT_NE(record(1).PartsOfBodyGrantDict[0].Find("Cape"), nullptr) << "menu figures leave the record alone";

    // Made only after the menu checks, since dressing this unit erases Cape from the record they
    // look at.
    Unit& u = MakeUnit(0, 1);
    Frames(1);
    EXPECT_EQ(record(1).PartsOfBodyGrantDict[0].Find("Cape"), nullptr);
    ASSERT_NE(record(1).PartsOfBodyGrantDict[0].Find("Armor"), nullptr);
    EXPECT_FALSE(u.figure->Mantle->ActiveSelf());
}

TEST_F(EquipmentTest, RecruitFigureWaitsForInitialisedRecords) {
    tech::SkillManager early;  // records made, not initialised yet
    tech::SkillArr fresh;
    tech::SkillManager none;   // no records at all
    // Two entries make index 1, the player's record, exist without its lists; the empty list in
    // none covers the case where that index is absent.
    early.ScriptableObjList = {&fresh, &fresh};
    for (tech::SkillManager* s : {&early, &none}) {
        GameObject& o = scene().CreateObject("Recruit");
        UnitFigure& f = tech::BuildUnitFigure(o, *Manifest().ForType(0));
        auto& rc = o.AddComponent<tech::RecruitSpriteChanger>();
        rc._sm = s;
        Frames(1);
        EXPECT_EQ(Art(f, "Torso"), "units/infantry/torso_0");
        EXPECT_TRUE(f.Mantle->ActiveSelf());
    }
}

TEST_F(EquipmentTest, EachUnitWearsItsOwnersEquipment) {
    record(1).AdPartsOfBody(2, "Armor", 2);
    record(2).AdPartsOfBody(2, "Armor", 1);
    Unit& mine = MakeUnit(2, 1);
    Unit& theirs = MakeUnit(2, 2);
    // Owner 0 has a record with no Armor entry, so this unit keeps the art it was built with,
    // torso_0.
    Unit& neutral = MakeUnit(2, 0);
    Frames(1);
    EXPECT_EQ(Art(*mine.figure, "Torso"), "units/cavalry/torso_2");
    EXPECT_EQ(Art(*theirs.figure, "Torso"), "units/cavalry/torso_1");
    EXPECT_EQ(Art(*neutral.figure, "Torso"), "units/cavalry/torso_0");
}

TEST_F(EquipmentTest, MenuFiguresRedressEachTimeTheyAreShown) {
    GameObject& recruit = scene().CreateObject("RecruitArc");
    UnitFigure& f = tech::BuildUnitFigure(recruit, *Manifest().ForType(1));
    auto& rc = recruit.AddComponent<tech::RecruitSpriteChanger>();
    rc._sm = &sm;
    rc.Inx = 1;
    Frames(1);
    EXPECT_EQ(Art(f, "Helmet"), "units/archer/helmet_0");

    recruit.SetActive(false);
    record(1).AdPartsOfBody(1, "Helmet", 2);  // a purchase while the menu is away
    // A hidden figure is not dressed, so the two frames leave helmet_0; switching it on again is
    // what makes the next frame pick up variant 2.
    Frames(2);
    EXPECT_EQ(Art(f, "Helmet"), "units/archer/helmet_0");
    recruit.SetActive(true);
    Frames(1);
    EXPECT_EQ(Art(f, "Helmet"), "units/archer/helmet_2");

    // Shown all along: it is not dressed again every frame.
    record(1).AdPartsOfBody(1, "Helmet", 1);
    Frames(2);
    EXPECT_EQ(Art(f, "Helmet"), "units/archer/helmet_2");
    // Dresses at once, without a frame in between.
    rc.OnShown();
    EXPECT_EQ(Art(f, "Helmet"), "units/archer/helmet_1");
}

TEST_F(EquipmentTest, PanelFigureTakesItsTypeFromThePanel) {
    record(1).AdPartsOfBody(2, "Helmet", 1);
    // A decoy: dressing by type 0 instead of the panel's 2 would read variant 2, not 1.
    record(1).AdPartsOfBody(0, "Helmet", 2);
    GameObject& panel = scene().CreateObject("PanelCav");
    panel.AddComponent<tech::WarriorParam>().IndexWarrior = 2;
    // The type sits on the parent object, so the component has to look above its own to find it.
    GameObject& holder = scene().CreateObject("FigureHolder", &panel);
    UnitFigure& f = tech::BuildUnitFigure(holder, *Manifest().ForType(2));
    auto& interior = holder.AddComponent<tech::SpriteChangerInterior>();
    interior._sm = &sm;
    Frames(1);
    EXPECT_EQ(interior._inx, 2);
    EXPECT_EQ(Art(f, "Helmet"), "units/cavalry/helmet_1");
}

TEST_F(EquipmentTest, ScreenFigureShowsTheDressingAtOnce) {
    auto& canvas = scene().CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    auto& button = scene().CreateObject("Button", &canvas);
    button.AddComponent<platform::UIElement>().sizeDelta = {176, 214};
    tech::FigureOptions options;
    options.space = tech::FigureSpace::Screen;
    UnitFigure& f = tech::BuildUnitFigure(button, *Manifest().ForType(0), options);
    record(1).AdPartsOfBody(0, "Shield", 2);
    record(1).AdPartsOfBody(0, "Weapon", 3);
    auto& rc = button.AddComponent<tech::RecruitSpriteChanger>();
    rc._sm = &sm;
    // No frame runs before the checks, so the images must be updated within this call. Inx keeps
    // its default, and the infantry entries above apply to it.
    rc.OnShown();
    EXPECT_EQ(f.Shield->GetComponent<platform::Image>()->sprite, "units/infantry/shield_2");
    EXPECT_EQ(f.Part("Weapon")->GetComponent<platform::Image>()->sprite, "units/infantry/weapon_3");
}

}  // namespace
