/*
 * Checks what the engine hands to the backend for drawing: which sprite is shown, where it lies,
 * and in what order the items come. Most tests build a small scene, change it and read the draw
 * list, either from BuildDrawList directly or from the backend after a frame. The later tests
 * build the list repeatedly in one scene, because they check that work kept from an earlier list
 * is renewed when something changes. Expected results come from hand-worked numbers or from asking
 * the objects themselves.
 */
#include "fixture.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace platform::test {
namespace {

struct RenderTest : EngineFixture {};

TEST_F(RenderTest, SpriteResolverFindsLibraryAmongAncestors) {
    GameObject* partObj = nullptr;
    // The resolver sits two levels below the library, so it has to look past its parent. Its
    // category and label are set after AddComponent, which works because Instantiate holds Awake
    // back until this function returns.
    scene().Instantiate(
        [&](GameObject& root) {
            auto& lib = root.AddComponent<SpriteLibrary>();
            lib.entries[{"Helmet", "Iron"}] = "units/helmet_iron";
            lib.entries[{"Helmet", "Gold"}] = "units/helmet_gold";
            auto& body = scene().CreateObject("Body", &root);
            partObj = &scene().CreateObject("Helmet", &body);
            partObj->AddComponent<Sprite>();
            auto& r = partObj->AddComponent<SpriteResolver>();
            r.category = "Helmet";
            r.label = "Iron";
        },
        {});
    auto* sprite = partObj->GetComponent<Sprite>();
    auto* resolver = partObj->GetComponent<SpriteResolver>();
    EXPECT_EQ(sprite->sprite, "units/helmet_iron");  // applied at Awake, after the prefab
    EXPECT_TRUE(resolver->SetCategoryAndLabel("Helmet", "Gold"));
    EXPECT_EQ(sprite->sprite, "units/helmet_gold");
    // A label missing from the library returns false and leaves both the sprite and the stored
    // label at Gold, so a failed call changes nothing.
    EXPECT_FALSE(resolver->SetCategoryAndLabel("Helmet", "Wood"));
    EXPECT_EQ(sprite->sprite, "units/helmet_gold");
    EXPECT_EQ(resolver->label, "Gold");
}

TEST_F(RenderTest, SpriteBoundsFollowScalePivotAndFlip) {
    auto& parent = scene().CreateObject("p");
    parent.localScale = {-2, 1, 1};
    auto& o = scene().CreateObject("s", &parent);
    o.localPosition = {1, 1, 0};
    auto& s = o.AddComponent<Sprite>();
    s.sprite = "x";
    s.size = {1, 2};
    s.pivot = {0.5f, 0};
    // The parent's x scale of -2 puts the pivot at world (-2, 1) and makes the 1 x 2 sprite 2 x 2.
    // With the pivot halfway across, x runs from -3 to -1; with it at the bottom, y starts at 1.
    // Width stays positive despite the negative scale.
    Rect b = s.WorldBounds();
    EXPECT_FLOAT_EQ(b.x, -3);
    EXPECT_FLOAT_EQ(b.y, 1);
    EXPECT_FLOAT_EQ(b.w, 2);
    EXPECT_FLOAT_EQ(b.h, 2);
    scene().CreateObject("cam").AddComponent<Camera>();
    engine->Frame();
    ASSERT_EQ(backend->LastDrawList().items.size(), 1u);
    EXPECT_TRUE(backend->LastDrawList().items[0].flipX);  // negative world scale mirrors
}

TEST_F(RenderTest, LogKeepsPlainLinesAndFpsCoversRecentFrames) {
    Frames(3);
    engine->Log("NewGame");
    EXPECT_EQ(engine->LogLines().back(), "NewGame");
    backend->SetFrameSeconds(1.0f / 30);
    Frames(1);
    auto fps = engine->Fps();
    EXPECT_NEAR(fps.highest, 60, 0.01f);
    EXPECT_NEAR(fps.lowest, 30, 0.01f);
    // The average is frames over total time: 4 / (0.05 + 0.0333) = 48. Averaging the four rates
    // would give 52.5 instead.
    EXPECT_NEAR(fps.average, 4 / (3.0f / 60 + 1.0f / 30), 0.01f);
    backend->SetFrameSeconds(1.0f / 60);
    Frames(120);
    EXPECT_NEAR(engine->Fps().lowest, 60, 0.01f);  // the slow frame has left the window
    EXPECT_STRNE(Engine::Version(), "");
}

// Two overlapping units of three parts each: body 1, arm 3, weapon 5 (and a loose effect at 4).
TEST_F(RenderTest, SortingGroupsKeepEachUnitsPartsTogether) {
    auto unit = [&](float x, int groupOrder) -> GameObject& {
        auto& root = scene().CreateObject("unit");
        root.localPosition = {x, 0, 0};
        // The group's order ranks the unit as a whole against other groups and loose sprites; the
        // parts' own orders count only inside the unit.
        root.AddComponent<SortingGroup>().order = groupOrder;
        for (int order : {5, 1, 3}) {  // created out of drawing order
            auto& s = scene().CreateObject("part", &root).AddComponent<Sprite>();
            s.sprite = "p" + std::to_string(order);
            s.order = order;
        }
        return root;
    };
    GameObject& a = unit(0, 0);
    GameObject& b = unit(0.2f, 0);
    auto& fx = scene().CreateObject("fx").AddComponent<Sprite>();
    fx.sprite = "fx";
    fx.order = 4;
    GameObject& front = unit(0.4f, 7);
    DrawList list = engine->BuildDrawList();
    auto owner = [&](const DrawItem& d) { return scene().FindById(d.objectId)->Parent(); };
    ASSERT_EQ(list.items.size(), 10u);
    std::vector<std::pair<const GameObject*, int>> got;
    for (auto& d : list.items) got.push_back({d.asset == "fx" ? nullptr : owner(d), d.order});
    // Units a and b tie at group order 0 and follow creation, each complete before the next. The
    // loose effect at 4 comes after them, even after b's weapon at 5, and before the front unit at
    // 7.
    std::vector<std::pair<const GameObject*, int>> want = {
        {&a, 1}, {&a, 3}, {&a, 5}, {&b, 1}, {&b, 3}, {&b, 5}, {nullptr, 4}, {&front, 1}, {&front, 3}, {&front, 5}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(list.items[6].objectId, fx.gameObject().Id());

    // Without groups the parts interleave by order, as before.
    for (GameObject* g : {&a, &b, &front}) g->GetComponent<SortingGroup>()->enabled = false;
    list = engine->BuildDrawList();
    EXPECT_EQ(list.items[0].order, 1);
    EXPECT_EQ(list.items[1].order, 1);
    // With the groups off, the first two items are the order 1 bodies of two different units.
    EXPECT_NE(owner(list.items[0]), owner(list.items[1]));
}


// The draw list keeps each object's world pose between frames and works it out again only where
// a transform changed: after every kind of change its sprites sit exactly where the full walk up
// the chain puts them, and objects nothing touched keep their pose's version.
TEST_F(RenderTest, KeptPosesFollowEveryChangeOfTheChain) {
    // The large view keeps all six sprites in the list through the moves below, so a missing item
    // cannot be blamed on culling.
    scene().CreateObject("cam").AddComponent<Camera>().orthoSize = 100;
    auto& root = scene().CreateObject("root");
    auto& mid = scene().CreateObject("mid", &root);
    mid.localPosition = {1, 2, 0};
    auto& leaf = scene().CreateObject("leaf", &mid);
    leaf.localPosition = {0.5f, -1, 0};
    auto& other = scene().CreateObject("other");
    other.localPosition = {-3, 4, 0};
    auto& still = scene().CreateObject("still");
    still.localPosition = {5, 5, 0};
    // Two parents that never move (so their poses have the same version) and a child of one.
    auto& twinA = scene().CreateObject("twinA");
    twinA.localPosition = {-6, 0, 0};
    auto& twinB = scene().CreateObject("twinB");
    twinB.localPosition = {6, 0, 0};
    // The child has no offset, so changing twins takes it from x = -6 to x = 6. A kept pose
    // checked only against its parent's version would miss this, since both versions are equal.
    auto& twinChild = scene().CreateObject("twinChild", &twinA);
    for (GameObject* o : {&root, &mid, &leaf, &other, &still, &twinChild}) {
        auto& s = o->AddComponent<Sprite>();
        s.sprite = "x";
        s.size = {1, 2};
    }
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes add up: each one works on the scene the previous ones left, so their order
    // matters. SetParent keeps the world place by default and the local values when passed false.
    const std::vector<Change> changes = {
        {"nothing", [] {}},
        {"root moves", [&] { root.localPosition = {2, -1, 0}; }},
        {"root turns", [&] { root.rotation = 30; }},
        {"middle scales", [&] { mid.localScale = {-2, 0.5f, 1}; }},
        {"leaf turns", [&] { leaf.rotation = -45; }},
        {"root's x becomes -0", [&] { root.localPosition.x = -0.0f; }},
        {"leaf moves to another parent", [&] { leaf.SetParent(&other); }},
        {"other moves with the leaf", [&] { other.localPosition = {7, 1, 0}; }},
        {"middle becomes a root, keeping its place", [&] { mid.SetParent(nullptr); }},
        {"middle moves back under root", [&] { mid.SetParent(&root, false); }},
        {"a child goes to its parent's twin, keeping its local place", [&] { twinChild.SetParent(&twinB, false); }},
    };
    // This first list fills the kept poses, so the changes below meet poses that already exist.
    engine->BuildDrawList();
    for (const auto& c : changes) {
        // Read before the change and compared after the list is built, so a needless recalculation
        // of the untouched object shows up.
        const uint64_t stillVersion = still.PoseVersion();
        c.apply();
        const DrawList list = engine->BuildDrawList();
        ASSERT_EQ(list.items.size(), 6u) << c.what;
        for (const DrawItem& d : list.items) {
            const GameObject& o = *scene().FindById(d.objectId);
            const Rect want = o.GetComponent<Sprite>()->WorldBounds();
            const GameObject::Pose pose = o.WorldPose();
            // Bit for bit (-0 included), not within a tolerance.
            EXPECT_EQ(std::memcmp(&d.pos.x, &want.x, sizeof(float)), 0) << c.what << ": " << o.name;
            EXPECT_EQ(std::memcmp(&d.pos.y, &want.y, sizeof(float)), 0) << c.what << ": " << o.name;
            EXPECT_EQ(d.size.x, want.w) << c.what << ": " << o.name;
            EXPECT_EQ(d.size.y, want.h) << c.what << ": " << o.name;
            EXPECT_EQ(d.rotation, pose.rotation) << c.what << ": " << o.name;
            EXPECT_EQ(d.flipX, pose.scale.x < 0) << c.what << ": " << o.name;
        }
        EXPECT_EQ(still.PoseVersion(), stillVersion) << c.what;
    }
}


// The draw list sorts by (order, creation) again whenever what it sorts changed since the frame
// before: an order changed, a sprite left or entered the view, one was added.
TEST_F(RenderTest, DrawOrderFollowsChangesBetweenFrames) {
    scene().CreateObject("cam").AddComponent<Camera>().orthoSize = 10;
    std::vector<Sprite*> sprites;
    // The two sprites of order 1 make a tie that only creation order can settle.
    for (int order : {3, 1, 2, 1, 0}) {
        auto& s = scene().CreateObject("s").AddComponent<Sprite>();
        s.sprite = "x";
        s.order = order;
        sprites.push_back(&s);
    }
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The steps build on each other. The orders begin as 3, 1, 2, 1, 0 and end as -1, 2, 1, 1, 5
    // plus a new 2, so the last list reads -1, 1, 1, 2, 2, 5, with the new sprite behind the older
    // 2.
    const std::vector<Change> changes = {
        {"nothing", [] {}},
        {"an order changes", [&] { sprites[0]->order = -1; }},
        {"two orders swap", [&] { std::swap(sprites[1]->order, sprites[2]->order); }},
        {"one leaves the view", [&] { sprites[4]->gameObject().localPosition = {100, 0, 0}; }},
        {"it comes back with another order", [&] {
             sprites[4]->gameObject().localPosition = {};
             sprites[4]->order = 5;
         }},
        {"one is added", [&] {
             auto& s = scene().CreateObject("t").AddComponent<Sprite>();
             s.sprite = "y";
             s.order = 2;
         }},
    };
    for (const auto& c : changes) {
        c.apply();
        const DrawList list = engine->BuildDrawList();
        std::vector<std::pair<int, uint64_t>> got, want;
        for (const DrawItem& d : list.items) got.push_back({d.order, d.objectId});
        // The expected list is made afresh from the scene each time. The limit of 50 stands in for
        // the view test: sprites here sit at x = 0 or, once moved out, at x = 100.
        scene().ForEachObjectOfType<Sprite>([&](const Sprite* s) {
            if (s->gameObject().localPosition.x < 50) want.push_back({s->order, s->gameObject().Id()});
        });
        std::sort(want.begin(), want.end());  // ids follow creation, as serials do
        EXPECT_EQ(got, want) << c.what;
    }
}

}  // namespace
}  // namespace platform::test
