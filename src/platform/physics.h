#pragma once
// 2D colliders and queries (world space, map units). Only colliders of active objects count.
#include <optional>
#include <vector>

#include "platform/scene.h"

namespace platform {

class Collider2D : public Component {
public:
    Vec2 offset{};  // from the object's position, before scale
    virtual bool OverlapPoint(Vec2 world) const = 0;
    virtual Vec2 ClosestPoint(Vec2 world) const = 0;  // the point itself when inside
    virtual Rect WorldBounds() const = 0;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1, 1};
    bool OverlapPoint(Vec2 world) const override;
    Vec2 ClosestPoint(Vec2 world) const override;
    Rect WorldBounds() const override;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    bool OverlapPoint(Vec2 world) const override;
    Vec2 ClosestPoint(Vec2 world) const override;
    Rect WorldBounds() const override;
};

// Simple polygon (any winding, not self-intersecting), points local to the object.
class PolygonCollider2D : public Collider2D {
public:
    std::vector<Vec2> points;
    bool OverlapPoint(Vec2 world) const override;
    Vec2 ClosestPoint(Vec2 world) const override;
    Rect WorldBounds() const override;
};

struct RaycastHit {
    Collider2D* collider = nullptr;
    Vec2 point{};
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

// Queries over the live, active colliders of a scene.
class Physics2D {
public:
    explicit Physics2D(const Scene& scene) : scene_(scene) {}
    // First collider hit by the ray from `origin` along `direction` within `maxDistance`.
    // A ray that starts inside a collider hits it at distance 0.
    RaycastHit Raycast(Vec2 origin, Vec2 direction, float maxDistance = 1e9f) const;
    // Every collider on the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(Vec2 origin, Vec2 direction, float maxDistance = 1e9f) const;
    // Colliders containing the point, topmost (highest sprite order on the object, then latest
    // created) first; this is the "ray cast at the world position under the pointer".
    std::vector<Collider2D*> OverlapPointAll(Vec2 point) const;
    Collider2D* OverlapPoint(Vec2 point) const;
    // Colliders that intersect the circle.
    std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius) const;

private:
    const Scene& scene_;
};

}  // namespace platform
