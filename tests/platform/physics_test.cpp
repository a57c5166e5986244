/*
 * Checks 2D colliders and the ray, point and circle queries of Physics2D against geometry worked
 * out by hand. The fixture's helpers place boxes and circles in the engine's current scene, and a
 * Physics2D built on that scene then sees later edits to it, such as destroyed or hidden objects.
 * Result order matters as much as content: rays report by distance, point overlaps by drawing
 * order. A randomised test compares the scanning and indexed modes query by query, and a last test
 * runs queries from components inside a fixed step.
 */
#include "fixture.h"
#include "platform/random.h"

namespace platform::test {
namespace {

struct PhysicsTest : EngineFixture {
    // Size and offset are in the object's local units and are multiplied by its scale. The
    // collider is returned, so a test reaches the object through gameObject() when it needs to
    // rotate, hide or destroy it.
    BoxCollider2D& Box(Vec3 at, Vec2 size, Vec3 scale = {1, 1, 1}, Vec2 offset = {}) {
        auto& o = scene().CreateObject("box");
        o.localPosition = at;
        o.localScale = scale;
        auto& b = o.AddComponent<BoxCollider2D>();
        b.size = size;
        b.offset = offset;
        return b;
    }
    CircleCollider2D& Circle(Vec3 at, float r) {
        auto& o = scene().CreateObject("circle");
        o.localPosition = at;
        auto& c = o.AddComponent<CircleCollider2D>();
        c.radius = r;
        return c;
    }
};

TEST_F(PhysicsTest, ShapeQueries) {
    // The offset of 0.5 is doubled by the scale, so the centre is 10 + 1 = 11, and the width is 2
    // * 2 = 4.
    auto& box = Box({10, 0, 0}, {2, 1}, {2, 1, 1}, {0.5f, 0});  // world x 9..13 (centre 11), y -0.5..0.5
    auto& circle = Circle({0, 5, 0}, 1);
    auto& tri = scene().CreateObject("tri").AddComponent<PolygonCollider2D>();
    // Points are local to the object. With the position set below, the world corners are
    // (-10,-10), (-6,-10) and (-10,-6).
    tri.points = {{0, 0}, {4, 0}, {0, 4}};
    tri.gameObject().localPosition = {-10, -10, 0};

    struct Case { Collider2D* c; Vec2 p; bool inside; Vec2 closest; };
    // A point inside a shape is its own closest point. For the triangle, (-7,-7) is (3,3) locally,
    // beyond the slanted edge x + y = 4, whose nearest point is (2,2), or (-8,-8) in the world.
    // For the circle, (0.7,5.7) lies about 0.99 from the centre, just within the radius of 1.
    Case cases[] = {
        {&box, {9.1f, 0}, true, {9.1f, 0}},
        {&box, {13, 0.5f}, true, {13, 0.5f}},      // on the corner counts
        {&box, {8, 0}, false, {9, 0}},
        {&box, {14, 3}, false, {13, 0.5f}},
        {&circle, {0.7f, 5.7f}, true, {0.7f, 5.7f}},
        {&circle, {0, 8}, false, {0, 6}},
        {&tri, {-9, -9}, true, {-9, -9}},
        {&tri, {-7, -7}, false, {-8, -8}},
        {&tri, {-12, -9}, false, {-10, -9}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.c->OverlapPoint(c.p), c.inside) << c.c->gameObject().name << " " << c.p.x << "," << c.p.y;
        Vec2 q = c.c->ClosestPoint(c.p);
        EXPECT_NEAR(q.x, c.closest.x, 1e-4f);
        EXPECT_NEAR(q.y, c.closest.y, 1e-4f);
    }
    Rect b = box.WorldBounds();
    EXPECT_FLOAT_EQ(b.x, 9);
    EXPECT_FLOAT_EQ(b.w, 4);
    EXPECT_FLOAT_EQ(b.h, 1);
    Rect t = tri.WorldBounds();
    EXPECT_FLOAT_EQ(t.x, -10);
    EXPECT_FLOAT_EQ(t.w, 4);
}

TEST_F(PhysicsTest, RotatedBoxContainsRotatedPoints) {
    auto& box = Box({0, 0, 0}, {4, 1});
    // Rotation is in degrees. The quarter turn swaps the extents, so the box now covers x
    // -0.5..0.5 and y -2..2, and the two points below change places compared with an unrotated
    // box.
    box.gameObject().rotation = 90;
    EXPECT_TRUE(box.OverlapPoint({0, 1.8f}));
    EXPECT_FALSE(box.OverlapPoint({1.8f, 0}));
}

TEST_F(PhysicsTest, RaycastsNearestFirstAndFromInside) {
    auto& near = Box({3, 0, 0}, {1, 1});
    auto& far = Circle({8, 0, 0}, 1);
    Box({3, 5, 0}, {1, 1});  // off the ray
    Physics2D ph(scene());
    // The direction has length 2, yet the distance below is 2.5 world units to the box's left side
    // at x = 2.5, not 1.25 multiples of the direction. The circle is entered at 8 - 1 = 7.
    auto all = ph.RaycastAll({0, 0}, {2, 0});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, &near);
    EXPECT_NEAR(all[0].distance, 2.5f, 1e-4f);
    EXPECT_EQ(all[1].collider, &far);
    EXPECT_NEAR(all[1].point.x, 7, 1e-4f);
    // The reach of 2 ends before the box begins at 2.5.
    EXPECT_FALSE(ph.Raycast({0, 0}, {1, 0}, 2.0f));
    // A ray starting inside a collider hits it at distance 0 instead of reporting the far side.
    auto inside = ph.Raycast({3.2f, 0.1f}, {1, 0});
    EXPECT_EQ(inside.collider, &near);
    EXPECT_EQ(inside.distance, 0);
    EXPECT_FALSE(ph.Raycast({0, 0}, {0, 0}));  // no direction, not inside
}

// Colliders under a point come back topmost first: a higher sprite order wins, and on a tie the
// later created object comes first.
TEST_F(PhysicsTest, OverlapOrderingAndInactive) {
    auto& low = Box({0, 0, 0}, {2, 2});
    auto& sprite = low.gameObject().AddComponent<Sprite>();
    sprite.order = 5;
    auto& later = Box({0, 0, 0}, {2, 2});
    auto& latest = Box({0, 0, 0}, {2, 2});
    Physics2D ph(scene());
    auto hits = ph.OverlapPointAll({0.5f, 0.5f});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0], &low);  // highest drawing order
    EXPECT_EQ(hits[1], &latest);
    EXPECT_EQ(hits[2], &later);
    // Hiding the object and disabling the collider are separate switches, and either one takes the
    // collider out of the queries.
    latest.gameObject().SetActive(false);
    later.enabled = false;
    EXPECT_EQ(ph.OverlapPointAll({0.5f, 0.5f}).size(), 1u);
    // No frame runs between the destroy and the query, so the same Physics2D must drop the object
    // at once.
    scene().Destroy(low.gameObject());
    EXPECT_EQ(ph.OverlapPoint({0.5f, 0.5f}), nullptr);
}

TEST_F(PhysicsTest, OverlapCircleTouchesShapes) {
    auto& a = Box({5, 0, 0}, {2, 2});
    Circle({0, 10, 0}, 1);
    Physics2D ph(scene());
    // The box's left side is at x = 4, so a radius of 3.9 falls short while 4.0 exactly touches
    // it, and touching counts.
    EXPECT_TRUE(ph.OverlapCircleAll({0, 0}, 3.9f).empty());
    auto hits = ph.OverlapCircleAll({0, 0}, 4.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], &a);
}

TEST_F(PhysicsTest, ChildPositionsTurnWithTheirParent) {
    auto& parent = scene().CreateObject("arm");
    parent.localPosition = {1, 0, 0};
    parent.rotation = 90;
    auto& hand = scene().CreateObject("hand", &parent);
    // The parent's quarter turn takes the local (2,0) to (0,2), and adding the parent's position
    // gives (1,2).
    hand.localPosition = {2, 0, 0};
    hand.AddComponent<BoxCollider2D>().size = {0.5f, 0.5f};
    EXPECT_NEAR(hand.Position().x, 1, 1e-5f);
    EXPECT_NEAR(hand.Position().y, 2, 1e-5f);
    EXPECT_TRUE(Physics2D(scene()).OverlapPoint({1, 2}));
    // Going back, (3,0) less the parent's (1,0) is (2,0), which turned by -90 degrees gives
    // (0,-2).
    hand.SetPosition({3, 0, 0});  // the inverse agrees
    EXPECT_NEAR(hand.localPosition.x, 0, 1e-5f);
    EXPECT_NEAR(hand.localPosition.y, -2, 1e-5f);
}

TEST_F(PhysicsTest, FiltersAndCallerBuffers) {
    auto& self = Box({0, 0, 0}, {1, 1});
    // A child of self at the same spot, used to show that ignoring an object also ignores
    // colliders below it.
    auto& part = scene().CreateObject("part", &self.gameObject()).AddComponent<CircleCollider2D>();
    auto& enemy = Box({3, 0, 0}, {1, 1});
    enemy.layer = 2;
    Physics2D ph(scene());
    EXPECT_EQ(ph.Raycast({0, 0}, {1, 0}).collider, &self);  // starts inside itself
    EXPECT_EQ(ph.Raycast({0, 0}, {1, 0}, 10, {~0u, &self.gameObject()}).collider, &enemy);
    // The layer number is a bit position in the mask. Clearing bit 2 removes the enemy and the
    // ignored object removes the rest, so nothing is left to hit.
    EXPECT_FALSE(ph.Raycast({0, 0}, {1, 0}, 10, {~(1u << 2), &self.gameObject()}));
    std::vector<RaycastHit> hits;
    // Room for 8 hits means the 3 found need no reallocation, so an unchanged data pointer shows
    // that the vector was filled in place.
    hits.reserve(8);
    const auto* storage = hits.data();
    EXPECT_EQ(ph.RaycastAll({-5, 0}, {1, 0}, 20, hits), 3u);
    EXPECT_EQ(hits.data(), storage) << "fills the caller's buffer";
    EXPECT_EQ(hits[0].collider, &self);
    EXPECT_EQ(hits[2].collider, &enemy);
    std::vector<Collider2D*> around;
    EXPECT_EQ(ph.OverlapCircleAll({0, 0}, 0.2f, around, {~0u, &self.gameObject()}), 0u);
    EXPECT_EQ(ph.OverlapCircleAll({0, 0}, 0.2f, around), 2u);
    EXPECT_EQ(around[1], &part);
    // The radius of 5 reaches the enemy as well, so the single result has to be chosen among
    // several.
    EXPECT_EQ(ph.OverlapCircle({0, 0}, 5), &self) << "the earliest created";
}

// The bounds index must give exactly the hits of testing every collider.
TEST_F(PhysicsTest, IndexAgreesWithTestingEveryCollider) {
    // The fixed seed makes a failing scenario repeat exactly.
    Random rng(11);
    for (int scenario = 0; scenario < 12; ++scenario) {
        engine->NewScene("Random");
        const float spread = scenario % 3 == 0 ? 4.0f : 40.0f;  // crowded and sparse fields
        for (int i = 0; i < 120; ++i) {
            auto& o = scene().CreateObject("c");
            o.localPosition = {rng.Range(-spread, spread), rng.Range(-spread / 2, spread / 2), 0};
            // The integer range includes both ends, so about one object in four is rotated and the
            // others stay axis-aligned.
            o.rotation = rng.Range(0, 3) == 0 ? rng.Range(0.0f, 360.0f) : 0.0f;
            o.localScale = {rng.Range(0.5f, 2.0f), rng.Range(0.5f, 2.0f), 1};
            Collider2D* c = nullptr;
            switch (rng.Range(0, 2)) {
            case 0: { auto& b = o.AddComponent<BoxCollider2D>(); b.size = {rng.Range(0.1f, 3.0f), rng.Range(0.1f, 3.0f)}; c = &b; break; }
            case 1: { auto& ci = o.AddComponent<CircleCollider2D>(); ci.radius = rng.Range(0.1f, 1.5f); c = &ci; break; }
            default: { auto& p = o.AddComponent<PolygonCollider2D>(); p.points = {{0, 0}, {rng.Range(0.5f, 4.0f), 0}, {0, rng.Range(0.5f, 4.0f)}}; c = &p; }
            }
            c->layer = rng.Range(0, 1);
            if (rng.Range(0, 9) == 0) o.SetActive(false);
        }
        // Both look at the same scene and differ only in mode, so any disagreement comes from how
        // candidates are found.
        Physics2D scan(scene()), indexed(scene());
        scan.WithMode(Physics2D::Mode::Scan);
        indexed.WithMode(Physics2D::Mode::Indexed);
        scene().SyncTransforms();
        // Objects added after the index was taken, and one destroyed, count at once.
        indexed.Raycast({0, 0}, {1, 0});
        scene().CreateObject("late").AddComponent<BoxCollider2D>().gameObject().localPosition = {1, 1, 0};
        // The 120 objects made above share this name, so the lookup has one to return even when
        // some are hidden.
        scene().Destroy(*scene().FindByName("c"));
        std::vector<RaycastHit> a, b;
        std::vector<Collider2D*> ca, cb;
        for (int q = 0; q < 150; ++q) {
            // Origins reach beyond the field, sideways by a fifth and vertically to twice its
            // height, so rays also start outside the colliders' area.
            Vec2 o{rng.Range(-spread * 1.2f, spread * 1.2f), rng.Range(-spread, spread)};
            // About a quarter of the rays run along the x axis, where the y part of the direction
            // is zero or nearly so.
            float angle = rng.Range(0, 3) == 0 ? 180.0f * rng.Range(0, 1) : rng.Range(0.0f, 360.0f);
            Vec2 d{std::cos(angle * 3.14159265f / 180), std::sin(angle * 3.14159265f / 180)};
            // The huge reach makes some rays effectively endless, next to short ones that may stop
            // before any collider.
            float reach = rng.Range(0, 4) == 0 ? 1e9f : rng.Range(0.5f, 30.0f);
            QueryFilter f;
            // Mask 1 keeps layer 0, so every fifth query skips the colliders placed on layer 1.
            if (q % 5 == 0) f.layerMask = 1;
            RaycastHit ha = scan.Raycast(o, d, reach, f), hb = indexed.Raycast(o, d, reach, f);
            ASSERT_EQ(ha.collider, hb.collider) << "scenario " << scenario << " query " << q;
            // Exact equality is meant here: both modes must end in the same arithmetic for the
            // same collider.
            EXPECT_EQ(ha.distance, hb.distance);
            scan.RaycastAll(o, d, reach, a, f);
            indexed.RaycastAll(o, d, reach, b, f);
            // The loop below indexes both vectors by the size of the first, so a mismatch has to
            // stop the test here.
            ASSERT_EQ(a.size(), b.size()) << "scenario " << scenario << " query " << q;
            for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].collider, b[i].collider);
            float r = rng.Range(0.0f, 3.0f);
            scan.OverlapCircleAll(o, r, ca, f);
            indexed.OverlapCircleAll(o, r, cb, f);
            // Comparing the vectors whole checks the order of the hits as well as which colliders
            // were found.
            EXPECT_EQ(ca, cb) << "scenario " << scenario << " query " << q;
            scan.OverlapPointAll(o, ca, f);
            indexed.OverlapPointAll(o, cb, f);
            EXPECT_EQ(ca, cb) << "scenario " << scenario << " query " << q;
            EXPECT_EQ(scan.OverlapPoint(o), indexed.OverlapPoint(o));
        }
    }
}

// A fixed step in which the first unit kills what it sees: later units must not see it.
struct Striker : Component {
    // Set by the test right after AddComponent, and it must be set before the first fixed step
    // that hits something. The vector belongs to the test.
    std::vector<GameObject*>* struck = nullptr;
    void FixedUpdate(float) override {
        Vec2 p = gameObject().Position().xy();
        RaycastHit hit = engine().Physics().Raycast(p + Vec2{0.6f, 0}, {1, 0}, 5);
        if (!hit) return;
        struck->push_back(hit.object());
        // Destroyed within the step, so a striker updated later in the same step must no longer
        // hit it.
        scene().Destroy(*hit.object());
    }
};

TEST_F(PhysicsTest, UnitKilledDuringAStepIsNotStruckAgainInThatStep) {
    std::vector<GameObject*> struck;
    for (float x : {0.0f, 0.1f}) {  // two strikers side by side looking at the same target
        auto& o = scene().CreateObject("striker");
        o.localPosition = {x, 5, 0};
        o.AddComponent<Striker>().struck = &struck;
    }
    auto& target = Box({2, 5, 0}, {1, 1}).gameObject();
    auto& behind = Box({3.5f, 5, 0}, {1, 1}).gameObject();
    // At 1/60 s a frame, one frame gathers about 0.017 s, less than a 0.02 s step, and two gather
    // 0.033 s, enough for one. The rays start at x 0.6 and 0.7, to the left of the target's side
    // at 1.5.
    Frames(2);  // starts, then a frame with one fixed step (1/60 s frames)
    ASSERT_GE(struck.size(), 2u);
    // The recorded objects have been destroyed, so their addresses are compared and never
    // followed.
    EXPECT_EQ(struck[0], &target);
    EXPECT_EQ(struck[1], &behind) << "the second striker sees past the dead target";
}

}  // namespace
}  // namespace platform::test
