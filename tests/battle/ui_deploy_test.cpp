// Deployment boxes, the territory bar and the row arrows on a fought battle's screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/ui_fixture.h"
#include "lords/lord_global.h"

namespace battle::test {
namespace {

using campaign::Army;

// Opens a battle directly between two placed armies, with no march and no menu, and gives the
// tests the player's morale. The human side is player 1 in Middle, the enemy player 2 in Eastmark.
// A composition lists one unit type per soldier, so {3, 0, 2, 0, 0, 2} means three of type 0, two
// of type 2 and one of type 3.
class DeployUiTest : public UiTest {
protected:
    // A fought battle of the human army `mine` against three enemy infantry.
    void OpenFought(std::vector<int> mine, bool pastTutorial = true) {
        BuildUi(With({{1, "Middle", std::move(mine)}, {2, "Eastmark", {0, 0, 0}}}));
        Open(ArmyIn("Middle"), ArmyIn("Eastmark"), pastTutorial);
        // One frame runs here because the tests read the boxes and arrows straight away and need
        // them up to date with the opened battle.
        engine->Frame();
    }
    Morale& MyMorale() { return *tm->Parts().MyMoraleScrpt; }
    // Puts a launched unit of `row` far from the row's entrance.
    void ClearEntrance(int row) {
        // Only x changes, so the units stay on the height of their row and still count in it. The
        // frame that follows lets the arrow notice the free entrance. The row's key must already
        // exist, or at() throws.
        for (auto* o : tm->Counts().MyObjOnLevelDict.at(row)) o->SetPosition({0, o->Position().y, 0});
        engine->Frame();
    }
};

// The boxes go by ascending type, whatever the order in the army. The six soldiers here fill three
// boxes with 3, 2 and 1 of them. Type 1 is absent, so its lookup gives -1, and the fourth box
// stays hidden.
TEST_F(DeployUiTest, BoxesShowTheArmysTypesInOrderAndTheFirstIsSelected) {
    OpenFought({3, 0, 2, 0, 0, 2});
    const int index[] = {0, 2, 3}, value[] = {3, 2, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(tm->Parts().ListBox[i]->ActiveSelf());
        EXPECT_EQ(Box(i)->Index, index[i]);
        EXPECT_EQ(Box(i)->Value, value[i]);
        EXPECT_EQ(Box(i)->MoraleCost, tm->MoraleCostOf(index[i]));
    }
    EXPECT_FALSE(tm->Parts().ListBox[3]->ActiveSelf());
    EXPECT_EQ(tm->FindIndexInBoxes(1), -1);
    EXPECT_EQ(tm->CurrentBoxSettingTactic, Box(0));
    EXPECT_EQ(Box(0)->FrameImage->color, (platform::Color{1, 0, 0, 1}));
    // The lord's box: bars shown, no price text, never covered for morale.
    EXPECT_EQ(tm->LordBox, Box(2));
    EXPECT_TRUE(Box(2)->HealthBarLord->ActiveSelf());
    EXPECT_FALSE(Box(2)->SliderText->gameObject().Parent()->ActiveSelf());
    EXPECT_FALSE(Box(0)->HealthBarLord->ActiveSelf());
    // A morale of 1 is too little for box 1, which gets covered, while the lord's box under the
    // same morale stays open. The frame is needed for the boxes to refresh.
    MyMorale().MoraleVal = 1;
    engine->Frame();
    EXPECT_EQ(Box(2)->GlassWord(), "");
    EXPECT_EQ(Box(1)->GlassWord(), "Morale");
}

// The icons are the campaign's own list, read when shown (a game set up or loaded may change it).
TEST_F(DeployUiTest, TheBoxesAndTheResultsShowTheCampaignsUnitIcons) {
    BuildUi(With({{1, "Middle", {0, 2}}, {2, "Eastmark", {0}}}));
    gm->EditParts().ListSprites[2] = "units/own_archer_icon";
    Open(ArmyIn("Middle"), ArmyIn("Eastmark"));
    engine->Frame();
    ASSERT_EQ(Box(1)->Index, 2);
    EXPECT_EQ(Box(1)->BigIconObj->GetComponent<platform::Image>()->sprite, "units/own_archer_icon");
    // No battle is fought here, so the starting composition that the results panel reads is filled
    // in by hand. With {0, 2} the type 2 soldier lands in the second attack box, the one checked
    // below.
    tm->EditOutcome().PrimalArmyAttackList = {0, 2};
    results->SetEndBattleMenu(ArmyIn("Middle"), ArmyIn("Eastmark"));
    EXPECT_EQ(results->ListAttackBox[1]->Find("Icon")->GetComponent<platform::Image>()->sprite,
              "units/own_archer_icon");
}

TEST_F(DeployUiTest, BoxRefreshCoversWhatCannotBeSent) {
    OpenFought({0, 0, 0});
    struct Case {
        int index, value;
        float cost, morale;
        const char* word;
        const char* text;
    };
    // The shown morale is rounded down and capped at the price: 14.9 of 15 reads 14/15 and is
    // covered, 40 of 15 reads 15/15. Without rounding down, a covered box could claim to be fully
    // paid. An empty box reads 0/15 and says Empty even when the morale would be enough.
    const Case cases[] = {
        {0, 3, 15, 14.9f, "Morale", "14/15"},
        {0, 3, 15, 15, "", "15/15"},
        {0, 3, 15, 40, "", "15/15"},
        {0, 0, 15, 40, "Empty", "0/15"},
        {0, 3, 12.5f, 3.7f, "Morale", "3/12.5"},
    };
    BoxSettingTactic* box = Box(0);
    for (const auto& c : cases) {
        box->SetValue(c.value, c.index, c.cost);
        box->Refresh(c.morale);
        EXPECT_EQ(box->GlassWord(), c.word) << c.morale << "/" << c.cost;
        // The flag and the word must agree: a box is covered exactly when it has a word to show.
        EXPECT_EQ(box->IsGlass, *c.word != '\0');
        EXPECT_EQ(box->SliderText->text, c.text);
    }
    box->SetValue(2, 0, 0);
    EXPECT_EQ(box->SliderMoraleWarrior->MaxValue, 1) << "a price of 0 gives a bar of 1";
}

TEST_F(DeployUiTest, SelectingABoxUnselectsThePreviousOnly) {
    OpenFought({0, 1, 2});
    Box(1)->PressButton();
    EXPECT_EQ(tm->CurrentBoxSettingTactic, Box(1));
    EXPECT_FALSE(Box(0)->IsSelected);
    EXPECT_EQ(Box(0)->FrameImage->sprite, Box(0)->Framesprite[0]);
    Box(1)->PressButton();
    EXPECT_TRUE(Box(1)->IsSelected) << "selecting the selected box keeps it";
    // The number keys count from 1 and the boxes from 0, so key 3 selects Box(2).
    PressKey(platform::Key::Num3);
    EXPECT_EQ(tm->CurrentBoxSettingTactic, Box(2));
}

TEST_F(DeployUiTest, APressedArrowPulsesAndTheSelectedBoxStaysRaisedUntilAnotherIsChosen) {
    OpenFought({0, 1});
    for (int i = 0; i < 40; ++i) engine->Frame();  // the pulse of the opening's colouring is over
    platform::GameObject& pic = ArrowOf(1)->SpriteRnder->gameObject();
    ASSERT_FLOAT_EQ(pic.localScale.x, 1);
    // Follows one pulse for 30 frames, keeping the smallest scale and the highest alpha, so the
    // test does not depend on the frame in which the peak falls. By the last frame the arrow must
    // be back at scale 1 and its resting alpha. Call it right after whatever starts the pulse.
    auto pulse = [&] {
        float least = 1, brightest = 0;
        for (int i = 0; i < 30; ++i) {
            engine->Frame();
            least = std::min(least, pic.localScale.x);
            brightest = std::max(brightest, ArrowOf(1)->SpriteRnder->color.a);
        }
        EXPECT_LT(least, 0.85f) << "pressed in";
        EXPECT_GT(brightest, 0.95f) << "flashes";
        EXPECT_FLOAT_EQ(pic.localScale.x, 1);
        EXPECT_FLOAT_EQ(ArrowOf(1)->SpriteRnder->color.a, Arrow::kArrowAlpha);
    };
    // The stock is zeroed directly, so the press has nobody to send, yet the arrow must still
    // answer with a pulse. The 30 frames of that pulse also outlast the 0.36 s pause after a
    // press, which lets the next press go through.
    Box(1)->PressButton();
    Box(1)->Value = 0;
    ArrowOf(1)->Press();  // refused: the box is empty
    ASSERT_EQ(tm->Counts().LevelAmountMyArmy[1], 0);
    pulse();
    Box(0)->PressButton();
    ArrowOf(1)->Press();
    ASSERT_EQ(tm->Counts().LevelAmountMyArmy[1], 1);
    // The launched soldier now stands in the entrance, which hides the arrow. Clearing the
    // entrance shows it again, and that return starts the second pulse.
    engine->Frame();
    EXPECT_FALSE(ArrowOf(1)->IsShown());
    ClearEntrance(1);
    ASSERT_TRUE(ArrowOf(1)->IsShown());
    pulse();  // back with the entrance free
    EXPECT_FLOAT_EQ(ArrowOf(1)->gameObject().GetComponent<platform::BoxCollider2D>()->size.x, 1.9f)
        << "the press area keeps its size";

    auto back = [&](int i) { return tm->Parts().ListBox[i]->GetComponent<platform::Image>(); };
    // Box 1 is not selected at this point, so its height serves as the resting height for both
    // boxes. Smaller y is higher on the screen, hence the less-than checks for a raised box.
    const float rest = back(1)->anchoredPosition.y;
    EXPECT_LT(back(0)->anchoredPosition.y, rest) << "the selected box stands raised";
    EXPECT_GT(tm->Parts().ListBox[0]->localScale.x, 1);
    Box(1)->PressButton();
    // Raising and sinking take some frames, so the exact comparisons with the resting values wait
    // for them to finish.
    for (int i = 0; i < 30; ++i) engine->Frame();
    EXPECT_LT(back(1)->anchoredPosition.y, rest);
    EXPECT_FLOAT_EQ(back(0)->anchoredPosition.y, rest) << "the one left sinks back";
    EXPECT_FLOAT_EQ(tm->Parts().ListBox[0]->localScale.x, 1);
}

// One press moves one soldier: the box goes from 3 to 2, the reserve count follows, the morale
// drops by his price, and he appears one unit beyond the arrow's x, knowing his row.
TEST_F(DeployUiTest, ArrowLaunchesPaysAndPausesForTheCooldown) {
    OpenFought({0, 0, 0});
    Arrow* arrow = ArrowOf(2);
    const float before = MyMorale().MoraleVal;
    arrow->Press();
    ASSERT_EQ(tm->Counts().LevelAmountMyArmy[2], 1);
    EXPECT_EQ(Box(0)->Value, 2);
    EXPECT_EQ(tm->Counts().MyArmyAmount, 2);
    EXPECT_FLOAT_EQ(MyMorale().MoraleVal, before - tm->MoraleCostOf(0));
    const auto* unit = tm->Counts().MyObjOnLevelDict.at(2).front();
    EXPECT_NEAR(unit->Position().x, arrow->gameObject().Position().x + 1, 1e-4);
    EXPECT_EQ(unit->GetComponent<SoldierHealth>()->LevelInx, 2);

    // Morale is refilled and the entrance cleared so that the pause is the one reason left to
    // refuse. The times below count from the start of the scene, so the launch must come within
    // its first 0.06 s for 0.42 s to lie past the pause. The press at 0.42 s also shows that
    // presses made during the pause do not prolong it.
    MyMorale().MoraleVal = 100;
    ClearEntrance(2);
    arrow->Press();
    EXPECT_EQ(tm->Counts().LevelAmountMyArmy[2], 1) << "within 0.36 s of a launch";
    while (scene().FixedTime() < 0.3f) engine->Frame();
    arrow->Press();
    EXPECT_EQ(tm->Counts().LevelAmountMyArmy[2], 1);
    while (scene().FixedTime() < 0.42f) engine->Frame();
    ClearEntrance(2);
    arrow->Press();
    EXPECT_EQ(tm->Counts().LevelAmountMyArmy[2], 2);
}

TEST_F(DeployUiTest, ArrowHidesAndRefusesWhileTheEntranceIsTaken) {
    OpenFought({0, 0, 0});
    Arrow* arrow = ArrowOf(0);
    EXPECT_TRUE(arrow->IsShown());
    // Soldiers are launched at the arrow's x + 1, so a body at x + 1.2 stands almost on that spot.
    MoveSoldier* blocker = Put(2, 0, 0, arrow->gameObject().Position().x + 1.2f);
    engine->Frame();
    EXPECT_FALSE(arrow->IsShown());
    // Press() is called on the hidden arrow, so the refusal has to come from the method itself and
    // not from the arrow being out of reach.
    arrow->Press();
    EXPECT_EQ(tm->Counts().LevelAmountMyArmy[0], 0);
    blocker->gameObject().SetPosition({-3, blocker->gameObject().Position().y, 0});
    engine->Frame();
    EXPECT_TRUE(arrow->IsShown());
    // This press follows the refused one by a single frame and must succeed, so a refusal for a
    // taken entrance may not start the 0.36 s pause.
    arrow->Press();
    EXPECT_EQ(tm->Counts().LevelAmountMyArmy[0], 1);
}

TEST_F(DeployUiTest, ArrowSendsNothingFromAnEmptyOrCoveredBoxOrDuringTheTutorial) {
    OpenFought({0});
    // No frame runs between emptying the box and the press, so the press must look at the stock
    // itself, not wait for the box to be covered.
    Box(0)->Value = 0;
    ArrowOf(1)->Press();
    EXPECT_EQ(tm->Counts().LevelAmountMyArmy[1], 0);
    Box(0)->Value = 1;
    MyMorale().MoraleVal = 0;
    // The glass is set by the boxes' refresh, so the change of morale needs a frame before it
    // shows.
    engine->Frame();
    EXPECT_TRUE(Box(0)->IsGlass);
    ArrowOf(1)->Press();
    EXPECT_EQ(tm->Counts().LevelAmountMyArmy[1], 0);

    OpenFought({0}, /*pastTutorial=*/false);
    ASSERT_TRUE(tm->IsTutorialTactic);
    ArrowOf(1)->Press();
    EXPECT_EQ(tm->Counts().LevelAmountMyArmy[1], 0);
    EXPECT_TRUE(ArrowOf(1)->_isPause) << "the press still starts the pause";
}

// The box holds a single soldier: sending him empties it, and his return must both restore the
// count and remove the cover.
TEST_F(DeployUiTest, ASoldierBackOverTheEdgeRefillsAndUncoversHisBox) {
    OpenFought({2});
    MyMorale().MoraleVal = 100;  // covers the cavalryman's price
    engine->Frame();
    ArrowOf(3)->Press();
    engine->Frame();
    EXPECT_EQ(Box(0)->GlassWord(), "Empty");
    ASSERT_FALSE(tm->Counts().MyObjOnLevelDict.at(3).empty());
    platform::GameObject* unit = tm->Counts().MyObjOnLevelDict.at(3).front();
    // The return is staged by hand: the type 2 soldier is taken off row 3 first and destroyed
    // afterwards, because the call still receives his object. Morale is then filled again, since
    // the launch paid for him and a shortage would cover the box with another word.
    tm->SubstractSoldier(2, 3, 1, false, unit);
    scene().Destroy(*unit);
    MyMorale().MoraleVal = 100;
    // Frames of 1/60 s do not all hold a fixed step: a few, so that the boxes' refresh runs.
    for (int i = 0; i < 3; ++i) engine->Frame();
    EXPECT_EQ(Box(0)->Value, 1);
    EXPECT_EQ(Box(0)->GlassWord(), "");
}

// The bar runs from 0 to 24. From 23 a step of +1 reaches 24 and wins, from 1 a step of -1 reaches
// 0 and loses, and 22 + 1 = 23 leaves the battle running. The side that loses the bar has its
// composition emptied even though its soldiers were not killed.
TEST_F(DeployUiTest, TerritoryBarEndsTheBattleAtEitherEnd) {
    struct Case {
        float start;
        int step;
        bool ends;
        const char* cause;
        int defeated;  // which side's composition is emptied
    };
    for (const Case c : {Case{23, 1, true, "Victory - territory capture", 2}, Case{1, -1, true, "Defeat - territory capture", 1},
                         Case{22, 1, false, "", 0}}) {
        OpenFought({0, 0});
        tm->Parts().Slider->MySlider->value = c.start;
        tm->Hooks().MakeTerritoryVal(c.step);
        EXPECT_EQ(tm->IsEndBattle, c.ends) << c.start;
        if (!c.ends) continue;
        EXPECT_EQ(Text(tm->Parts().TextCasusEndBattle), c.cause);
        EXPECT_TRUE((c.defeated == 1 ? tm->MyArmy : tm->EnemyArmy)->UnitsList.empty());
        // A second end in the same moment changes nothing.
        tm->Parts().Slider->MySlider->value = 12 + 11 * c.step;
        // The bar was set back to one step before the same end, 12 + 11 = 23 or 12 - 11 = 1, so
        // this step reaches it once more.
        tm->Hooks().MakeTerritoryVal(c.step);
        EXPECT_EQ(Text(tm->Parts().TextCasusEndBattle), c.cause);
    }
}

TEST_F(DeployUiTest, ThePlayersColourFillsTheTerritoryBarFromThePlayersSide) {
    OpenFought({0, 0});
    for (const float value : {12.0f, 18.0f, 3.0f}) {
        tm->Parts().Slider->MySlider->value = value;
        const platform::DrawList list = engine->BuildDrawList();
        std::vector<const platform::DrawItem*> bar;  // the track, then the fill
        // Both parts of the bar are rectangles drawn for the same object, so only their order
        // tells them apart. The size is asserted before they are indexed.
        for (const auto& item : list.items)
            if (item.objectId == tm->Parts().Slider->gameObject().Id() && item.kind == platform::DrawItem::Kind::Rect)
                bar.push_back(&item);
        ASSERT_EQ(bar.size(), 2u) << value;
        const platform::DrawItem& track = *bar[0];
        const platform::DrawItem& fill = *bar[1];
        EXPECT_EQ(fill.color, gm->PlayerColor[1]);
        EXPECT_EQ(track.color, gm->PlayerColor[2]);
        // The human side enters at the right: his share is the right part of the bar.
        EXPECT_NEAR(fill.pos.x + fill.size.x, track.pos.x + track.size.x, 0.01f) << value;
        // The width is the value's share of 24: 12 gives half the track, 18 three quarters, 3 an
        // eighth. As the right edges coincide, a growing share extends to the left.
        EXPECT_NEAR(fill.size.x, track.size.x * value / 24, 0.01f) << value;
    }
}

TEST_F(DeployUiTest, TheLordBoxForecastsLevelAndExperience) {
    BuildUi(With({{1, "Middle", {0, 3}}, {2, "Eastmark", {0}}}));
    auto& lord = scene().CreateObject("Lord").AddComponent<lords::LordGlobal>();
    lord.ExpirenceNow = 20;
    lord.SumExpirMax = 25;
    lord.ExpirenceMax = 25;
    lord.coofIncrease = 1.5f;
    lord.ExpirenceLvl = 1;
    // The lord's record is attached before the battle opens, so that his box can start from level
    // 1.
    ArmyIn("Middle")->LordGlobal = &lord;
    Open(ArmyIn("Middle"), ArmyIn("Eastmark"));
    BoxSettingTactic* box = tm->LordBox;
    ASSERT_EQ(box, Box(1));
    EXPECT_EQ(Text(box->LevelLord), "1");
    tm->ExpaUp(10, 1);  // 30 of 25: level 2, 5 into a level of 25 + 25 x 1.5
    EXPECT_EQ(Text(box->LevelLord), "2");
    EXPECT_FLOAT_EQ(box->_expaSlider->value, 5);
    EXPECT_FLOAT_EQ(box->_expaSlider->maxValue, 62.5f);
    EXPECT_EQ(lord.ExpirenceLvl, 1) << "only a forecast";
    // A lord with no health left covers his box with a word of its own, unlike the Empty or Morale
    // of the other boxes.
    tm->Hooks().OnLordHealth(0);
    EXPECT_EQ(box->GlassWord(), "Died");
}

TEST_F(DeployUiTest, ArrowsEntriesAndBoxesStayOnScreenAtEveryAspect) {
    for (const platform::Vec2 screen : {platform::Vec2{1440, 1080}, platform::Vec2{1920, 1080},
                                        platform::Vec2{2340, 1080}, platform::Vec2{2520, 1080}}) {
        BuildUi(With({{1, "Middle", {0, 1, 2, 3}}, {2, "Eastmark", {0}}}));
        // The size is set before the battle opens and a frame runs after it, so what is measured
        // belongs to this screen. The widths go from 4:3 to 21:9.
        backend->SetScreenSize(screen);
        Open(ArmyIn("Middle"), ArmyIn("Eastmark"));
        engine->Frame();
        // Arrows and entries have world positions and must pass through the camera first; the
        // boxes' rectangles further down are already in screen pixels and are compared directly.
        auto onScreen = [&](platform::Vec2 world) {
            const platform::Vec2 px = cam->WorldToScreen(world);
            return px.x >= 0 && px.x <= screen.x && px.y >= 0 && px.y <= screen.y;
        };
        for (int r = 0; r < 5; ++r) {
            const auto bounds = ArrowOf(r)->SpriteRnder->WorldBounds();
            // Two opposite corners are enough, since the bounds are an upright rectangle.
            EXPECT_TRUE(onScreen({bounds.x, bounds.y}) && onScreen({bounds.x + bounds.w, bounds.y + bounds.h}))
                << "arrow " << r << " at " << screen.x;
            const platform::Vec2 entry{ArrowOf(r)->gameObject().Position().x + 1, static_cast<float>(tm->Parts().ArrayLevelY[r])};
            EXPECT_TRUE(onScreen(entry)) << "human entry " << r << " at " << screen.x;
            EXPECT_TRUE(onScreen({tm->EnemyEntryX() - 0.5f, static_cast<float>(tm->Parts().ArrayLevelY[r])}));
        }
        for (int i = 0; i < 4; ++i) {
            const auto rect = Box(i)->FrameImage->ScreenRect();
            EXPECT_TRUE(rect.x >= 0 && rect.x + rect.w <= screen.x && rect.y >= 0 && rect.y + rect.h <= screen.y)
                << "box " << i << " at " << screen.x;
        }
        // Called by hand so that the next size starts afresh. The test framework calls it again
        // after the test, so it must bear a repeated call.
        TearDown();
    }
}

}  // namespace
}  // namespace battle::test
