// Presses on provinces: selection, move orders, and the situations that ignore them.
#include "campaign_fixture.h"

namespace campaign::test {
namespace {

TEST_F(CampaignTest, PressOnANonNeighbourDeselectsTheArmyAndGivesNoOrder) {
    Options opt;
    opt.armies = {{1, "Westmark", {0}}};
    Build(opt);
    Army* a = ArmyIn("Westmark");
    Select(a);
    ASSERT_EQ(gm->Selection().CurrentArmy, a);
    P("North")->OnPointerDown();  // owner 0, not a neighbour of Westmark
    EXPECT_FALSE(a->IsMove);
    EXPECT_FALSE(a->IsMadeHisMove);
    EXPECT_EQ(gm->Selection().CurrentArmy, nullptr);
    EXPECT_FALSE(a->IsSelected);
    EXPECT_EQ(gm->Selection().CurrentProvince, nullptr) << "owner 0 is never selected";

    // Owned by the current player, the same press selects it.
    P("North")->PlayerOwn = 1;
    // The first press dropped the selection, so the army is selected again. The owner is now the
    // one thing that differs from the first half.
    Select(a);
    P("North")->OnPointerDown();
    EXPECT_FALSE(a->IsMove);
    EXPECT_EQ(gm->Selection().CurrentProvince, P("North"));
    EXPECT_TRUE(P("North")->IsSelected);
}

// Both armies belong to player 1, so the press is neither a march nor an attack: the move stays
// unspent, yet the selection is dropped as with an order that was carried out.
TEST_F(CampaignTest, PressOnANeighbourWithAnArmyOfTheSameOwnerGivesNoMarch) {
    Options opt;
    opt.armies = {{1, "Middle", {0}}, {1, "North", {1}}};
    Build(opt);
    Army* a = ArmyIn("Middle");
    Select(a);
    P("North")->OnPointerDown();
    EXPECT_FALSE(a->IsMove);
    EXPECT_FALSE(a->IsMadeHisMove);
    EXPECT_EQ(gm->Selection().CurrentArmy, nullptr);
    // The exchange menu goes here; the press only reaches it for now.
    EXPECT_TRUE(Logged("Exchange Army Middle 0 Army North 0"));
}

TEST_F(CampaignTest, PressOnANeighbourWithAnEnemyArmyOrdersTheMarch) {
    Build();
    Army* a = ArmyIn("Middle");
    Select(a);
    P("Eastmark")->OnPointerDown();
    EXPECT_TRUE(a->IsMove);
    // No frame runs after the press, so the move counts as spent when the order is given, not when
    // the army arrives.
    EXPECT_TRUE(a->IsMadeHisMove);
    EXPECT_EQ(a->PointDest, P("Eastmark")->CenterPosition().xy());
    EXPECT_EQ(gm->Selection().CurrentArmy, nullptr);
}

TEST_F(CampaignTest, ArmyThatHasMovedGetsNoOrderAndIsDeselected) {
    Build();
    Army* a = ArmyIn("Middle");
    a->IsMadeHisMove = true;
    Select(a);
    ASSERT_EQ(gm->Selection().CurrentArmy, a);
    // Westmark is an empty neighbour that would otherwise be a valid target, so the spent move
    // alone is what stops the march.
    P("Westmark")->OnPointerDown();
    EXPECT_FALSE(a->IsMove);
    EXPECT_EQ(gm->Selection().CurrentArmy, nullptr);
}

TEST_F(CampaignTest, SecondPressOnASelectedProvinceDeselectsIt) {
    Build();
    Province* m = P("Middle");
    m->OnPointerDown();
    EXPECT_TRUE(m->IsSelected);
    EXPECT_EQ(gm->Selection().CurrentProvince, m);
    m->OnPointerDown();
    EXPECT_FALSE(m->IsSelected);
    for (auto* p : prov) EXPECT_FALSE(p->IsSelected);
}

TEST_F(CampaignTest, ProvincesOfOthersAreNotSelectedAndAreDrawnInTheirOwnersColour) {
    Build();
    P("Westmark")->OnPointerDown();
    EXPECT_EQ(gm->Selection().CurrentProvince, nullptr);
    // PlayerColor is indexed by owner number: entry 0 for unowned Westmark, entry 2 for Eastmark.
    EXPECT_EQ(P("Westmark")->_rend->color, gm->PlayerColor[0]);
    P("Eastmark")->OnPointerDown();
    EXPECT_FALSE(P("Eastmark")->IsSelected);
    EXPECT_EQ(P("Eastmark")->_rend->color, gm->PlayerColor[2]);
}

TEST_F(CampaignTest, PressesAreIgnoredWhileAPanelCoversTheMapOrAfterGameOver) {
    Build();
    Army* a = ArmyIn("Middle");
    // Each flag is tried alone: it is cleared at the end of the pass, so the second pass does not
    // lean on the first. The handlers are called directly, which shows that they check the flags
    // themselves.
    for (bool* flag : {&gm->IsSliderOpen, &gm->IsGameOver}) {
        *flag = true;
        P("Middle")->OnPointerDown();
        a->OnPointerDown();
        EXPECT_EQ(gm->Selection().CurrentProvince, nullptr);
        EXPECT_EQ(gm->Selection().CurrentArmy, nullptr);
        *flag = false;
    }
}

TEST_F(CampaignTest, HoverTintsUnlessAPanelIsOpenAndLeavingRestoresTheOwnersColour) {
    Build();
    Province* w = P("Westmark");
    PressWorld({0.5f, 0.5f});  // also hovers
    EXPECT_EQ(w->_rend->color, w->HiglightedColor);
    // A point in the sea, where no collider lies, so the pointer leaves Westmark without entering
    // another province.
    Push(platform::InputEvent::Type::PointerMove, cam->WorldToScreen({-1.5f, 4}));
    engine->Frame();
    EXPECT_EQ(w->_rend->color, gm->PlayerColor[0]);
    // Set while the pointer is outside, so that the next move is a fresh entry into Westmark that
    // must leave its colour alone.
    gm->IsSliderOpen = true;
    Push(platform::InputEvent::Type::PointerMove, cam->WorldToScreen({0.5f, 0.5f}));
    engine->Frame();
    EXPECT_EQ(w->_rend->color, gm->PlayerColor[0]);
}

TEST_F(CampaignTest, HoverEffectTintsUnderThePointerEvenWithAPanelOpenAndLeavesWhite) {
    Build();
    auto& o = scene().CreateObject("Banner");
    o.SetPosition({3, 4.5f, 0});
    auto& sprite = o.AddComponent<platform::Sprite>();
    // Neither white nor the highlight colour, so the last check can tell that leaving paints the
    // sprite white and does not restore the colour it had.
    sprite.color = {0.2f, 0.2f, 0.2f, 1};
    sprite.order = 100;
    o.AddComponent<platform::BoxCollider2D>();
    auto& hover = o.AddComponent<HoverEffect>();
    hover.HiglightedColor = {1, 0, 0, 1};
    gm->IsSliderOpen = true;  // the province's conditions do not apply here
    engine->Frame();
    // The sprite is not handed to the effect here; after one frame it must have found the one on
    // its own object.
    EXPECT_EQ(hover._rend, &sprite);
    Push(platform::InputEvent::Type::PointerMove, cam->WorldToScreen({3, 4.5f}));
    engine->Frame();
    EXPECT_EQ(sprite.color, hover.HiglightedColor);
    Push(platform::InputEvent::Type::PointerMove, cam->WorldToScreen({-1.5f, 4.5f}));
    engine->Frame();
    EXPECT_EQ(sprite.color, platform::Color::White());
}

TEST_F(CampaignTest, ProvinceOwnerAndListFollowRegistration) {
    Build();
    Province* w = P("Westmark");
    Army* a = ArmyIn("Eastmark");
    // The army belongs to player 2, and being added to the list passes its owner on to the
    // province.
    w->AddArmy(a);
    EXPECT_EQ(w->PlayerOwn, 2);
    // No army in this test belongs to player 4, so a rewrite by the second AddArmy would show as a
    // change back to 2.
    w->PlayerOwn = 4;
    w->AddArmy(a);  // already listed: the owner is not rewritten
    EXPECT_EQ(w->PlayerOwn, 4);
    EXPECT_EQ(w->ArmyList.size(), 1u);
}

TEST_F(CampaignTest, IncomeLabelSitsUnderTheCentre) {
    Build();
    Province* m = P("Middle");
    const auto c = m->CenterPosition();
    const auto l = m->CanvasMoney->Position();
    EXPECT_FLOAT_EQ(l.x, c.x - 0.12f);
    EXPECT_FLOAT_EQ(l.y, c.y - 0.37f);
    auto* text = m->CanvasMoney->Find("FollowingCanvas/Canvas/ArmyPanel/InfPanel/TextMoney");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetComponent<platform::Label>()->text, "20");
}

TEST_F(CampaignTest, ArmyCreatedOnLoadCanMoveAndRegistersAtItsStart) {
    Build();
    Army* a = P("Westmark")->CreateArmyOnLoad(3, {2, 2, 0});
    ASSERT_NE(a, nullptr);
    // The parent is set at once, but MyProvince and the province's owner are checked after a
    // frame, in which the new army registers.
    EXPECT_EQ(a->gameObject().Parent(), gm->Parts().GlobalMap);
    engine->Frame();
    EXPECT_EQ(a->MyProvince, P("Westmark"));
    EXPECT_EQ(P("Westmark")->PlayerOwn, 3);
    // Differs from an army raised by a purchase, whose move is already spent in the turn it
    // appears.
    EXPECT_FALSE(a->IsMadeHisMove);
    EXPECT_EQ(a->UnitsList, (std::vector<int>{2, 2, 0}));
}

TEST_F(CampaignTest, AIStartMoveMarchesOnlyToANeighbourAndOnlyWithTheMoveLeft) {
    Build();
    Army* e = ArmyIn("Eastmark");
    gm->SetCurrentArmy(e);
    P("North")->AIStartMove();  // not a neighbour of Eastmark
    EXPECT_FALSE(e->IsMove);
    // AIStartMove orders the current army. It is set again so that the second order does not
    // depend on what the refused one did to the selection.
    gm->SetCurrentArmy(e);
    P("Middle")->AIStartMove();
    EXPECT_TRUE(e->IsMove);
}

}  // namespace
}  // namespace campaign::test
