#pragma once
// 2D colliders and queries (world space, map units). Only enabled colliders of shown objects count.
//
// Queries never allocate (the forms that fill a caller's vector reuse its capacity) and test each
// shape exactly as it stands at the moment of the query. To find candidates fast, queries made
// during the scene's fixed steps and Update pass read an index of every collider's world bounds
// taken at the start of that step or pass (Scene::SyncTransforms retakes it), widened by
// kMotionMargin: a collider that moves farther than that within one step is found at its old
// place until the next one. Colliders added or shown meanwhile are seen at once; destroyed or
// hidden ones are gone at once. Outside the tick (tools, tests, pointer routing) every collider
// is tested.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/collider_index.h"
#include "platform/scene.h"

namespace platform {

class Collider2D : public Component {
public:
    enum class Shape { Box, Circle, Polygon };
    Vec2 offset{};  // from the object's position, before scale
    int layer = 0;  // 0..31, matched against QueryFilter::layerMask
    virtual bool OverlapPoint(Vec2 world) const = 0;
    virtual Vec2 ClosestPoint(Vec2 world) const = 0;  // the point itself when inside
    virtual Rect WorldBounds() const = 0;
    Shape shape() const { return shape_; }
    Collider2D* AsCollider() override { return this; }

protected:
    explicit Collider2D(Shape s) : shape_(s) {}

private:
    friend class Physics2D;
    friend class ColliderIndex;
    Shape shape_;
    mutable uint64_t queryStamp_ = 0;  // last query that reported it (duplicates across bands)
};

class BoxCollider2D : public Collider2D {
public:
    BoxCollider2D() : Collider2D(Shape::Box) {}
    Vec2 size{1, 1};
    bool OverlapPoint(Vec2 world) const override;
    Vec2 ClosestPoint(Vec2 world) const override;
    Rect WorldBounds() const override;
};

class CircleCollider2D : public Collider2D {
public:
    CircleCollider2D() : Collider2D(Shape::Circle) {}
    float radius = 0.5f;
    bool OverlapPoint(Vec2 world) const override;
    Vec2 ClosestPoint(Vec2 world) const override;
    Rect WorldBounds() const override;
};

// Simple polygon (any winding, not self-intersecting), points local to the object.
class PolygonCollider2D : public Collider2D {
public:
    PolygonCollider2D() : Collider2D(Shape::Polygon) {}
    std::vector<Vec2> points;
    bool OverlapPoint(Vec2 world) const override;
    Vec2 ClosestPoint(Vec2 world) const override;
    Rect WorldBounds() const override;

private:
    friend struct WorldShape;
    mutable std::vector<Vec2> world_;  // reused buffer of the world points
};

struct RaycastHit {
    Collider2D* collider = nullptr;
    Vec2 point{};
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
    GameObject* object() const { return collider ? &collider->gameObject() : nullptr; }
    // A handle to keep beyond this frame (reads nullptr once the collider's object is destroyed).
    ObjectRef<Collider2D> Ref() const { return collider; }
};

// Which colliders a query sees: those whose layer bit is in `layerMask`, except the ones on
// `ignore` or below it (a unit's own colliders).
struct QueryFilter {
    uint32_t layerMask = ~0u;
    const GameObject* ignore = nullptr;
};

class ColliderIndex;

// Queries over the live, shown, enabled colliders of a scene.
class Physics2D {
public:
    static constexpr float kMotionMargin = 0.5f;  // map units a collider may move within a step

    explicit Physics2D(const Scene& scene) : scene_(scene) {}
    // The nearest collider hit by the ray from `origin` along `direction` within `maxDistance`
    // (ties: the earliest created). A ray that starts inside a collider hits it at distance 0.
    RaycastHit Raycast(Vec2 origin, Vec2 direction, float maxDistance = 1e9f, const QueryFilter& filter = {}) const;
    // Every collider on the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(Vec2 origin, Vec2 direction, float maxDistance = 1e9f) const;
    // The same into `out` (cleared first; no allocation once its capacity suffices); the count.
    size_t RaycastAll(Vec2 origin, Vec2 direction, float maxDistance, std::vector<RaycastHit>& out,
                      const QueryFilter& filter = {}) const;
    // Colliders containing the point, topmost (highest sprite order on the object, then latest
    // created) first; this is the "ray cast at the world position under the pointer".
    std::vector<Collider2D*> OverlapPointAll(Vec2 point) const;
    size_t OverlapPointAll(Vec2 point, std::vector<Collider2D*>& out, const QueryFilter& filter = {}) const;
    Collider2D* OverlapPoint(Vec2 point, const QueryFilter& filter = {}) const;  // the topmost
    // Colliders that intersect the circle, in creation order.
    std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius) const;
    size_t OverlapCircleAll(Vec2 center, float radius, std::vector<Collider2D*>& out,
                            const QueryFilter& filter = {}) const;
    Collider2D* OverlapCircle(Vec2 center, float radius, const QueryFilter& filter = {}) const;  // earliest

    // Tests and benchmarks: force the bounds index on (also outside the tick) or off.
    enum class Mode { Auto, Indexed, Scan };
    Physics2D& WithMode(Mode m) { mode_ = m; return *this; }

private:
    const Scene& scene_;
    Mode mode_ = Mode::Auto;
    ColliderIndex* Index() const;  // nullptr: test every collider
    template <class Fn>
    void Candidates(const Rect& area, Fn&& fn) const;
};

}  // namespace platform
