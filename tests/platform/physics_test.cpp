#include "fixture.h"

namespace platform::test {
namespace {

struct PhysicsTest : EngineFixture {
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
    auto& box = Box({10, 0, 0}, {2, 1}, {2, 1, 1}, {0.5f, 0});  // world x 9..13 (centre 11), y -0.5..0.5
    auto& circle = Circle({0, 5, 0}, 1);
    auto& tri = scene().CreateObject("tri").AddComponent<PolygonCollider2D>();
    tri.points = {{0, 0}, {4, 0}, {0, 4}};
    tri.gameObject().localPosition = {-10, -10, 0};

    struct Case { Collider2D* c; Vec2 p; bool inside; Vec2 closest; };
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
    box.gameObject().rotation = 90;
    EXPECT_TRUE(box.OverlapPoint({0, 1.8f}));
    EXPECT_FALSE(box.OverlapPoint({1.8f, 0}));
}

TEST_F(PhysicsTest, RaycastsNearestFirstAndFromInside) {
    auto& near = Box({3, 0, 0}, {1, 1});
    auto& far = Circle({8, 0, 0}, 1);
    Box({3, 5, 0}, {1, 1});  // off the ray
    Physics2D ph(scene());
    auto all = ph.RaycastAll({0, 0}, {2, 0});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, &near);
    EXPECT_NEAR(all[0].distance, 2.5f, 1e-4f);
    EXPECT_EQ(all[1].collider, &far);
    EXPECT_NEAR(all[1].point.x, 7, 1e-4f);
    EXPECT_FALSE(ph.Raycast({0, 0}, {1, 0}, 2.0f));
    auto inside = ph.Raycast({3.2f, 0.1f}, {1, 0});
    EXPECT_EQ(inside.collider, &near);
    EXPECT_EQ(inside.distance, 0);
    EXPECT_FALSE(ph.Raycast({0, 0}, {0, 0}));  // no direction, not inside
}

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
    latest.gameObject().SetActive(false);
    later.enabled = false;
    EXPECT_EQ(ph.OverlapPointAll({0.5f, 0.5f}).size(), 1u);
    scene().Destroy(low.gameObject());
    EXPECT_EQ(ph.OverlapPoint({0.5f, 0.5f}), nullptr);
}

TEST_F(PhysicsTest, OverlapCircleTouchesShapes) {
    auto& a = Box({5, 0, 0}, {2, 2});
    Circle({0, 10, 0}, 1);
    Physics2D ph(scene());
    EXPECT_TRUE(ph.OverlapCircleAll({0, 0}, 3.9f).empty());
    auto hits = ph.OverlapCircleAll({0, 0}, 4.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], &a);
}

}  // namespace
}  // namespace platform::test
