// Movement lines: drawn to every reachable province, removed together, gone a moment later.
#include <cmath>

#include "campaign_fixture.h"

namespace campaign::test {
namespace {

TEST_F(CampaignTest, SelectedArmyDrawsALineAndAnOutlinePerNeighbour) {
    Build();
    Army* a = ArmyIn("Middle");
    PressWorld(a->gameObject().Position().xy());
    ASSERT_EQ(gm->Selection().LineList.size(), 3u);
    for (auto* n : P("Middle")->Neighbours) {
        EXPECT_EQ(n->_rend->look, platform::Look::Outline);
        EXPECT_EQ(n->_rend->order, Province::kHighlightOrder);
    }
    EXPECT_EQ(P("Middle")->_rend->look, platform::Look::Normal);

    // Line to Westmark, the first neighbour: from just off the army's foot to the centre.
    Line* l = gm->Selection().LineList[0];
    // The foot lies 0.05 left of and 0.4 below the army's position. The start circle sits on the
    // foot itself, while the drawn line begins at FindPoint, 0.16 further towards the target.
    const platform::Vec2 foot = a->gameObject().Position().xy() + platform::Vec2{-0.05f, -0.4f};
    const platform::Vec2 target = P("Westmark")->CenterPosition().xy();
    const platform::Vec2 start = Line::FindPoint(foot, target);
    EXPECT_NEAR((start - foot).Length(), 0.16f, 1e-5f);
    EXPECT_EQ(l->LineRender->start, (platform::Vec3{start, -1}));
    EXPECT_EQ(l->LineRender->end, (platform::Vec3{target, -1.1f}));
    EXPECT_EQ(l->CircleStart->Position(), (platform::Vec3{foot, 0}));
    EXPECT_EQ(l->CircleEnd->Position(), (platform::Vec3{target, -1}));
    EXPECT_TRUE(l->IsScrolling());
}

TEST_F(CampaignTest, ArmyWithItsMoveSpentShowsNoLinesAndNoOutlines) {
    Build();
    Army* a = ArmyIn("Middle");
    // A spent move takes away the lines and outlines but not the selection, so the army still
    // becomes CurrentArmy.
    a->IsMadeHisMove = true;
    PressWorld(a->gameObject().Position().xy());
    EXPECT_EQ(gm->Selection().CurrentArmy, a);
    EXPECT_TRUE(gm->Selection().LineList.empty());
    for (auto* p : prov) EXPECT_EQ(p->_rend->look, platform::Look::Normal);
}

TEST_F(CampaignTest, PressOnEmptyMapRemovesTheLinesAtOnceAndTheirObjectsShortlyAfter) {
    Build();
    Army* a = ArmyIn("Middle");
    PressWorld(a->gameObject().Position().xy());
    ASSERT_EQ(gm->Selection().LineList.size(), 3u);
    // Ids are kept instead of pointers because the lines are destroyed during the test, and a
    // stale pointer could not be asked whether its object still exists.
    std::vector<uint64_t> ids;
    for (Line* l : gm->Selection().LineList) ids.push_back(l->gameObject().Id());

    const platform::Vec2 px = cam->WorldToScreen({-1.5f, 4});  // sea: no collider
    Push(platform::InputEvent::Type::PointerMove, px);
    Push(platform::InputEvent::Type::PointerDown, px);
    engine->Frame();
    const float pressed = scene().Time();
    EXPECT_TRUE(gm->Selection().LineList.empty());
    EXPECT_EQ(gm->Selection().CurrentArmy, nullptr);
    for (auto* p : prov) EXPECT_EQ(p->_rend->look, platform::Look::Normal);
    for (auto id : ids) EXPECT_NE(scene().FindById(id), nullptr);

    // -1 means not gone yet. An object still there after the 60 frames keeps it and fails the
    // lower bound below.
    std::vector<float> goneAt(ids.size(), -1);
    for (int f = 0; f < 60; ++f) {
        engine->Frame();
        for (size_t i = 0; i < ids.size(); ++i)
            if (goneAt[i] < 0 && !scene().FindById(ids[i])) goneAt[i] = scene().Time() - pressed;
    }
    // Objects are looked for once per frame, so a removal due at 0.25 s may be noticed up to 1/60
    // s later: the accepted span is 0.2 to about 0.267 s.
    const float frame = 1.0f / 60;
    for (float t : goneAt) {
        EXPECT_GE(t, 0.2f - 1e-4f);
        EXPECT_LE(t, 0.25f + frame + 1e-4f);
    }
}

TEST_F(CampaignTest, EndOfTurnRemovesTheLinesAndTheSelection) {
    Build();
    Army* a = ArmyIn("Middle");
    a->OnPointerDown();
    ASSERT_EQ(gm->Selection().LineList.size(), 3u);
    ai->IsBattleWithPlayer = true;
    gm->EndTurn();
    EXPECT_TRUE(gm->Selection().LineList.empty());
    EXPECT_FALSE(a->IsSelected);
    for (auto* p : prov) EXPECT_EQ(p->_rend->order, 0);
}

TEST_F(CampaignTest, LinePatternScrollsEveryFixedStep) {
    Build();
    ArmyIn("Middle")->OnPointerDown();
    Line* l = gm->Selection().LineList[0];
    const float t0 = scene().FixedTime();
    const float x0 = l->LineRender->textureOffset.x;
    Frames(30);
    // Counts the fixed steps that really ran, since 30 frames need not mean 30 steps; rounding
    // drops the float error of the division. The offset falls by 0.2 per second of fixed time.
    const float steps = std::round((scene().FixedTime() - t0) / platform::Scene::kFixedStep);
    EXPECT_NEAR(l->LineRender->textureOffset.x, x0 - 0.2f * platform::Scene::kFixedStep * steps, 1e-5f);
    EXPECT_EQ(l->LineRender->textureOffset.y, 0);
}

TEST(LineGeometry, FindPointOfTwoEqualPointsStaysThere) {
    // Equal points give no direction, and a plain normalisation would divide by zero, so the point
    // itself must come back.
    EXPECT_EQ(Line::FindPoint({1, 2}, {1, 2}), (platform::Vec2{1, 2}));
    // The distance is 5, so a step of 0.16 gives 0.16 x 3/5 = 0.096 and 0.16 x 4/5 = 0.128.
    const auto p = Line::FindPoint({0, 0}, {3, 4});
    EXPECT_NEAR(p.x, 0.096f, 1e-6f);
    EXPECT_NEAR(p.y, 0.128f, 1e-6f);
}

}  // namespace
}  // namespace campaign::test
