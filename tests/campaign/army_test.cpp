// Map armies: marching, arrival (taking, merging, encounters), counts, names, destruction.
#include "campaign_fixture.h"

namespace campaign::test {
namespace {

// A null object counts as not shown, so EXPECT_FALSE(Shown(x)) also passes when x is missing; only
// a true result proves that the object exists.
bool Shown(platform::GameObject* o) { return o && o->ActiveSelf(); }
int FiguresIn(Army* a) {
    int n = 0;
    // Each comparison adds 0 or 1, so children without a UnitFigure are passed over. The
    // "ArmyFigure" child must exist, because the result of Find is used unchecked.
    for (auto* c : a->gameObject().Find("ArmyFigure")->Children()) n += c->GetComponent<tech::UnitFigure>() != nullptr;
    return n;
}

TEST_F(CampaignTest, MarchThroughTheInputTakesTheProvinceAndUpdatesTheStatusBar) {
    Build();
    Army* a = ArmyIn("Middle");
    PressWorld(a->gameObject().Position().xy());
    ASSERT_EQ(gm->Selection().CurrentArmy, a) << "the press lands on the army, above its province";
    EXPECT_EQ(gm->Selection().CurrentProvince, P("Middle"));
    EXPECT_EQ(a->AnimatorArmy->CurrentState(), "Click");

    // The first press selected the army, this one gives the order. Westmark spans 0 to 2 on both
    // axes with its centre at (1, 1), so a march to the pressed point itself would fail the exact
    // position check below.
    PressWorld({0.4f, 1.6f});  // in Westmark, away from its centre
    EXPECT_TRUE(a->IsMove);
    EXPECT_EQ(gm->Selection().CurrentArmy, nullptr);
    MarchOut(a);
    const auto dest = P("Westmark")->CenterPosition();
    EXPECT_EQ(a->gameObject().Position().xy(), dest.xy()) << "lands exactly on the centre";
    EXPECT_EQ(a->MyProvince, P("Westmark"));
    EXPECT_EQ(P("Westmark")->ArmyList, (std::vector<Army*>{a}));
    EXPECT_TRUE(P("Middle")->ArmyList.empty());
    EXPECT_EQ(P("Middle")->PlayerOwn, 1) << "the old province keeps its owner";
    EXPECT_EQ(P("Westmark")->PlayerOwn, 1);
    EXPECT_EQ(P("Westmark")->_rend->color, gm->PlayerColor[1]);
    // Player 1 now owns Middle and Westmark out of four provinces, and their incomes of 10 and 20
    // make the +30 checked next.
    EXPECT_EQ(gm->Parts().TextNumProv->text, "2/4");
    EXPECT_EQ(gm->Parts().TextCoins->PlainText(), "+30");
    EXPECT_EQ(a->AloneIconRenderSprite->color, (platform::Color{0.5f, 0.5f, 0.5f, 1}));

    // The move is spent: a press on the next province gives no order.
    PressWorld(a->gameObject().Position().xy());
    PressWorld(P("Middle")->CenterPosition().xy());
    EXPECT_FALSE(a->IsMove);
}

// The selector of a figure's equipment category, or null.
platform::SpriteResolver* Selector(const tech::UnitFigure* f, const std::string& category) {
    if (!f) return nullptr;
    // The list may hold null entries, and the first resolver of the category wins.
    for (auto* r : f->SpritesReslover)
        if (r && r->category == category) return r;
    return nullptr;
}

TEST_F(CampaignTest, ArmyIconShowsItsLeadingUnitInItsOwnersEquipment) {
    const auto rigs = tech::LoadRigManifest(std::string(ML_DATA_DIR) + "/units/rigs.json");
    Options opt;
    opt.rigs = &rigs;
    // Unit codes are 0 infantry, 1 archer, 2 cavalry and 3 lord. Middle has two archers against
    // one of each other type. Eastmark has two cavalry but also a lord. Westmark has one cavalry
    // and one infantry, and the lower code 0 wins although it is listed second.
    opt.armies = {{1, "Middle", {0, 1, 1, 2}}, {2, "Eastmark", {0, 3, 2, 2}}, {1, "Westmark", {2, 0}},
                  {3, "North", {1}}};
    Build(opt);
    struct Case {
        const char* province;
        const char* figure;
    } cases[] = {{"Middle", "Figure_archer"},      // the most numerous type
                 {"Eastmark", "Figure_lord"},      // a lord leads whatever the numbers
                 {"Westmark", "Figure_infantry"},  // a tie goes to the lower code
                 {"North", "Figure_archer"}};
    for (const auto& c : cases) {
        Army* a = ArmyIn(c.province);
        // Asserted rather than expected, since the lines below dereference the army and its
        // figure.
        ASSERT_TRUE(a && a->Figure) << c.province;
        EXPECT_EQ(a->Figure->gameObject().name, c.figure) << c.province;
        EXPECT_FALSE(a->LordIcon->Find("Army")->ActiveSelf()) << "the drawn soldiers give way, " << c.province;
        EXPECT_FALSE(a->AloneIcon->Find("Army")->ActiveSelf()) << c.province;
        EXPECT_TRUE(Shown(a->AloneIcon->Find("Flag")) || Shown(a->LordIcon->Find("Flag"))) << c.province;
    }

    // Player 1 studies a helmet for the archers: its archers' figure wears it, player 3's does not.
    Army* own = ArmyIn("Middle");
    Army* other = ArmyIn("North");
    ASSERT_NE(Selector(own->Figure, "Helmet"), nullptr);
    // List index 1 holds player 1's records, and the arguments are the unit code, the category and
    // the new label. The two frames that follow give figures already on the map time to pick the
    // change up.
    gm->Parts().SM->ScriptableObjList[1]->AdPartsOfBody(1, "Helmet", 2);
    Frames(2);
    EXPECT_EQ(Selector(own->Figure, "Helmet")->label, "2");
    EXPECT_EQ(Selector(other->Figure, "Helmet")->label, "0");

    // The composition changes: the figure follows, dressed at once, and a spent move greys it.
    gm->Parts().SM->ScriptableObjList[1]->AdPartsOfBody(2, "Helmet", 1);
    Army* west = ArmyIn("Westmark");
    // The list goes from {2, 0} to {2, 0, 2}, so cavalry leads two to one. Changing the vector
    // alone announces nothing; the call to UpdateArmyStrenght makes the icon follow.
    west->UnitsList.push_back(2);
    west->UpdateArmyStrenght();
    ASSERT_NE(west->Figure, nullptr);
    EXPECT_EQ(west->Figure->gameObject().name, "Figure_cavalry");
    // No frame has run since the new figure was made, so the label 1 shows that it was dressed
    // during the update itself.
    EXPECT_EQ(Selector(west->Figure, "Helmet")->label, "1");
    // The shield and the saddle cloth carry the owner's colour; a spent move greys every part.
    west->ChangeColor();
    const platform::Color owner = gm->PlayerColor[west->PlayerOwn];
    int painted = 0;
    for (const auto& part : west->Figure->parts) {
        const platform::Color base = part.ownerColour ? owner : platform::Color::White();
        // Halving applies to red, green and blue only; alpha stays 1. A part without the owner's
        // colour starts from white and ends at 0.5 grey.
        EXPECT_EQ(part.sprite->color, (platform::Color{base.r * 0.5f, base.g * 0.5f, base.b * 0.5f, 1})) << part.name;
        painted += part.ownerColour;
    }
    // Without this count the loop would also pass on a figure with no owner-coloured parts, or
    // with no parts at all.
    EXPECT_EQ(painted, 2);
    // The replaced figure is counted only after these frames, which leave time for its removal.
    Frames(2);
    EXPECT_EQ(FiguresIn(west), 1) << "the infantry figure it replaced is gone";
}

struct MergeCase {
    const char* what;
    // These flags say whether a lord record is created for the army. They are independent of code
    // 3 in the unit lists, so an army can list a lord and have no record.
    bool arrivingLord, standingLord;
    std::vector<int> arriving, standing, expected;
    bool expectLordA, expectLordB;  // which lord the standing army holds afterwards
};

class Merge : public CampaignTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(Merge, ArrivingArmyJoinsTheStandingOne) {
    const MergeCase c = GetParam();
    Options opt;
    opt.armies = {{1, "Middle", c.arriving}, {1, "Westmark", c.standing}};
    Build(opt);
    Army* arriving = ArmyIn("Middle");
    Army* standing = ArmyIn("Westmark");
    lords::LordGlobal* lordA = c.arrivingLord ? &lm->CreateLord(*arriving, 1) : nullptr;
    lords::LordGlobal* lordB = c.standingLord ? &lm->CreateLord(*standing, 1) : nullptr;
    gm->SetCurrentArmy(arriving);
    // The id is read before the march because the merge destroys this army and frees its memory;
    // afterwards only the id may be used to ask about it.
    const uint64_t id = arriving->gameObject().Id();
    arriving->PuskMove(P("Westmark")->CenterPosition());
    MarchOut(arriving);
    EXPECT_FALSE(Alive(id)) << c.what;
    EXPECT_EQ(standing->UnitsList, c.expected) << c.what;
    // Lord A is tried first, then B, and with neither flag set the standing army must hold no
    // record. No row sets both flags.
    EXPECT_EQ(standing->LordGlobal, c.expectLordA ? lordA : c.expectLordB ? lordB : nullptr) << c.what;
    EXPECT_EQ(P("Westmark")->ArmyList, (std::vector<Army*>{standing}));
    EXPECT_TRUE(P("Middle")->ArmyList.empty());
    EXPECT_EQ(gm->Selection().CurrentArmy, nullptr);
    EXPECT_EQ(scene().FindObjectsOfType<Army>().size(), 1u);
    engine->Frame();
    EXPECT_EQ(standing->TextArmyStrenght->text, std::to_string(c.expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Lords, Merge,
    ::testing::Values(MergeCase{"both lords", true, true, {0, 3, 1}, {3, 2}, {3, 2, 0, 1}, false, true},
                      MergeCase{"arriving lord", true, false, {1, 3}, {0}, {0, 1, 3}, true, false},
                      MergeCase{"standing lord", false, true, {1, 1}, {3}, {3, 1, 1}, false, true},
                      MergeCase{"no lord", false, false, {0}, {2}, {2, 0}, false, false},
                      // Armies placed with the map carry a lord as its code alone.
                      MergeCase{"lord codes only", false, false, {0, 3, 1}, {0, 0, 3}, {0, 0, 3, 0, 1}, false, false},
                      MergeCase{"record and a code only", false, true, {3, 1}, {3, 2}, {3, 2, 1}, false, true}),
    [](const ::testing::TestParamInfo<MergeCase>& info) {
        // GoogleTest does not accept spaces in parameter names, so "both lords" becomes
        // "both_lords". The descriptions must stay unique for the same reason.
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST_F(CampaignTest, HumanArmyShowsCountsPerTypeAndEnemiesOneTotal) {
    Options opt;
    // Player 1's list gives two infantry, one archer, no cavalry and a lord, so the cavalry
    // counter has to be hidden and the lord shown by icon and star instead of a number.
    opt.armies = {{1, "Middle", {0, 0, 1, 3}}, {2, "Eastmark", {0, 0, 3}}};
    Build(opt);
    Army* h = ArmyIn("Middle");
    EXPECT_TRUE(Shown(h->ArmyPanelByTypeObj));
    EXPECT_FALSE(Shown(h->StrenghtAllObj));
    EXPECT_TRUE(Shown(h->InfObj));
    EXPECT_EQ(h->InfText->text, "2");
    EXPECT_TRUE(Shown(h->ArcObj));
    EXPECT_EQ(h->ArcText->text, "1");
    EXPECT_FALSE(Shown(h->CavObj));
    EXPECT_TRUE(Shown(h->LordIcon));
    EXPECT_TRUE(Shown(h->StarObj));
    EXPECT_FALSE(Shown(h->AloneIcon));

    Army* e = ArmyIn("Eastmark");
    EXPECT_TRUE(Shown(e->StrenghtAllObj));
    EXPECT_FALSE(Shown(e->ArmyPanelByTypeObj));
    EXPECT_EQ(e->TextArmyStrenght->text, "3") << "the total counts the lord";

    // With the lord gone from the list, the update has to switch from the lord icon back to the
    // plain one.
    e->UnitsList = {1};
    e->UpdateArmyStrenght();
    EXPECT_FALSE(Shown(e->LordIcon));
    EXPECT_FALSE(Shown(e->StarObj));
    EXPECT_TRUE(Shown(e->AloneIcon));
}

TEST_F(CampaignTest, ComputerArmiesMarchHalfAgainAsFast) {
    Options opt;
    opt.armies = {{1, "Westmark", {0}}, {2, "Eastmark", {0}}};
    Build(opt);
    Army* h = ArmyIn("Westmark");
    Army* e = ArmyIn("Eastmark");
    EXPECT_FLOAT_EQ(h->SpeedPlayer, 5);
    EXPECT_FLOAT_EQ(e->SpeedPlayer, 7.5f);
    const auto h0 = h->gameObject().Position(), e0 = e->gameObject().Position();
    // Both armies start 2 units from Middle, on opposite sides. In one frame of 1/60 second they
    // cover about 0.083 and 0.125 units, so neither arrives and the ratio compares speed alone.
    h->PuskMove(P("Middle")->CenterPosition());
    e->PuskMove(P("Middle")->CenterPosition());
    engine->Frame();
    const float dh = (h->gameObject().Position() - h0).xy().Length();
    const float de = (e->gameObject().Position() - e0).xy().Length();
    EXPECT_NEAR(de / dh, 1.5f, 1e-4f);
}

TEST_F(CampaignTest, ArmyIsNamedAfterItsProvinceAndTheTurnItStarts) {
    Build();
    EXPECT_EQ(ArmyIn("Middle")->gameObject().name, "Army Middle 0");
    EXPECT_EQ(ArmyIn("Eastmark")->gameObject().name, "EnemyArmy Eastmark 0");
    // Set before the army is placed; its name is read after its first frame, so it must carry turn
    // 4 and not the 0 of the armies present from the beginning.
    gm->NumTurn = 4;
    Army* late = Place(1, "Westmark", {0});
    engine->Frame();
    EXPECT_EQ(late->gameObject().name, "Army Westmark 4");
}

TEST_F(CampaignTest, ArmyNamesAreUniqueAmongTheLivingArmies) {
    Options opt;
    opt.armies = {{1, "Middle", {0}}, {2, "Eastmark", {0}}};
    Build(opt);
    // Armies march on from Middle and others are raised there, all in the same turn.
    Army* first = ArmyIn("Middle");
    // Moving on empties Middle, so the next army raised there does not share the province. The
    // name stays "Army Middle 0" although the army now stands in North.
    first->PuskMove(P("North")->CenterPosition());
    MarchOut(first);
    Army* second = Place(1, "Middle", {0});
    engine->Frame();
    second->PuskMove(P("Westmark")->CenterPosition());
    MarchOut(second);
    Army* third = Place(1, "Middle", {0});
    engine->Frame();
    EXPECT_EQ(first->gameObject().name, "Army Middle 0");
    EXPECT_EQ(second->gameObject().name, "Army Middle 0 (2)");
    EXPECT_EQ(third->gameObject().name, "Army Middle 0 (3)");
    // A name of an army that is gone may be given again.
    first->DestroyArmy();
    // Destroying the first army also emptied North, so the third can go there without merging and
    // leaves Middle free for the fourth.
    third->PuskMove(P("North")->CenterPosition());
    MarchOut(third);
    Army* fourth = Place(1, "Middle", {0});
    engine->Frame();
    // The plain name is free again and is preferred, even though the armies numbered (2) and (3)
    // are still alive.
    EXPECT_EQ(fourth->gameObject().name, "Army Middle 0");
}

TEST_F(CampaignTest, ArrivalFindsTheArmyStandingInTheProvinceNotOneMarchingPastIt) {
    Options opt;
    opt.armies = {{1, "Westmark", {0}}, {1, "Middle", {1}}};
    Build(opt);
    Army* w = ArmyIn("Westmark");
    Army* m = ArmyIn("Middle");
    m->SpeedPlayer = 0.5f;  // still about 0.2 units out of Middle when w arrives there
    m->PuskMove(P("North")->CenterPosition());
    w->PuskMove(P("Middle")->CenterPosition());
    MarchOut(w);
    // Guards the premise: had this army already arrived in North, the checks below would pass
    // without testing the case.
    ASSERT_TRUE(m->IsMove);
    EXPECT_FALSE(w->IsDead()) << "no merge into an army on its way out";
    EXPECT_EQ(w->MyProvince, P("Middle"));
    EXPECT_EQ(w->UnitsList, (std::vector<int>{0}));
    MarchOut(m);
    EXPECT_EQ(P("Middle")->ArmyList, (std::vector<Army*>{w}));
    EXPECT_EQ(P("North")->ArmyList, (std::vector<Army*>{m}));
    EXPECT_EQ(m->UnitsList, (std::vector<int>{1}));
}

TEST_F(CampaignTest, PressOnAnEnemyArmyAttacksEvenWithTheMoveSpent) {
    Build();
    Army* a = ArmyIn("Middle");
    Select(a);
    // Set by hand after the selection. A spent move blocks an order to a province, as the first
    // test shows, but not an attack.
    a->IsMadeHisMove = true;
    ArmyIn("Eastmark")->OnPointerDown();
    EXPECT_TRUE(a->IsMove);
    EXPECT_EQ(a->PointDest, P("Eastmark")->CenterPosition().xy());
    EXPECT_EQ(gm->Selection().CurrentArmy, nullptr);
}

TEST_F(CampaignTest, PressOnAnOwnArmySelectsAndASecondPressDeselects) {
    Options opt;
    opt.armies = {{1, "Middle", {0}}, {1, "North", {0}}, {2, "Eastmark", {0}}};
    Build(opt);
    Army* m = ArmyIn("Middle");
    Army* n = ArmyIn("North");
    m->OnPointerDown();
    EXPECT_TRUE(m->IsSelected);
    // Middle and North are neighbours and both armies belong to player 1.
    n->OnPointerDown();  // neighbour of the selected army: the exchange, which leaves nothing selected
    EXPECT_FALSE(m->IsSelected);
    EXPECT_FALSE(n->IsSelected);
    EXPECT_EQ(gm->Selection().CurrentArmy, nullptr);
    EXPECT_TRUE(Logged("Exchange Army Middle 0 Army North 0"));
    // Nothing is selected now, so the same press that triggered the exchange is a plain selection
    // this time.
    n->OnPointerDown();
    EXPECT_TRUE(n->IsSelected);
    EXPECT_EQ(gm->Selection().CurrentArmy, n);
    n->OnPointerDown();
    EXPECT_FALSE(n->IsSelected);
    EXPECT_EQ(gm->Selection().CurrentArmy, nullptr);
    // Not the current player's: no selection.
    ArmyIn("Eastmark")->OnPointerDown();
    EXPECT_EQ(gm->Selection().CurrentArmy, nullptr);
}

TEST_F(CampaignTest, ReRegistrationMakesTheArmyTheOnlyOneListedWhereItStandsWithoutMovingIt) {
    Options opt;
    opt.armies = {{1, "Middle", {0}}, {3, "Westmark", {0, 1}}};
    Build(opt);
    Army* stray = ArmyIn("Middle");
    Army* a = ArmyIn("Westmark");
    // Put the computer army into Middle by hand, as a loader or editor would.
    const auto at = P("Middle")->CenterPosition() + platform::Vec3{0.2f, 0.1f, 0};
    // Changing the position does not register the army in Middle; the call to SetStartArmyIsColor
    // does. The point is off the centre so that any snapping to it would show.
    a->gameObject().SetPosition(at);
    a->PlayerOwn = 2;
    a->UnitsList = {0, 1, 3};
    a->SetStartArmyIsColor();
    EXPECT_FALSE(stray->IsDead()) << "re-registration merges nothing";
    EXPECT_EQ(a->MyProvince, P("Middle"));
    // The army that stood here is dropped from the list yet stays alive.
    EXPECT_EQ(P("Middle")->ArmyList, (std::vector<Army*>{a}));
    EXPECT_EQ(P("Middle")->PlayerOwn, 2);
    EXPECT_EQ(a->gameObject().Position(), at) << "not moved";
    EXPECT_EQ(a->gameObject().name, "EnemyArmy Middle 0");
    EXPECT_EQ(a->TextArmyStrenght->text, "3");
    EXPECT_TRUE(Shown(a->LordIcon));
    auto* flag = a->LordIcon->Find("Flag")->GetComponent<platform::Sprite>();
    EXPECT_EQ(flag->color, gm->PlayerColor[2]);
    // The army already had 5 * 1.5 = 7.5 from its start as player 3's, so a second registration
    // gives 11.25.
    EXPECT_FLOAT_EQ(a->SpeedPlayer, 7.5f * 1.5f) << "the computer speed factor is applied again";
}

TEST_F(CampaignTest, DestroyingAnArmyClearsItsProvinceAndTheSelectionOnce) {
    Build();
    Army* a = ArmyIn("Middle");
    a->OnPointerDown();
    ASSERT_EQ(gm->Selection().CurrentArmy, a);
    a->DestroyArmy();
    // The second call must change nothing. The pointer is still valid because no frame has ended
    // since the first call.
    a->DestroyArmy();
    EXPECT_TRUE(a->IsDead());
    EXPECT_TRUE(P("Middle")->ArmyList.empty());
    EXPECT_EQ(gm->Selection().CurrentArmy, nullptr);
    EXPECT_TRUE(scene().FindObjectsOfType<Army>().size() == 1);
    // Runs the end-of-frame removal, so a leftover use of the destroyed army has a chance to
    // surface. The pointer must not be used after this.
    Frames(2);
}

}  // namespace
}  // namespace campaign::test
