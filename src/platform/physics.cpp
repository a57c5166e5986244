#include "platform/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render.h"

namespace platform {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

Vec2 Rotate(Vec2 v, float deg) {
    if (deg == 0) return v;
    float c = std::cos(deg * kDegToRad), s = std::sin(deg * kDegToRad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// A local point of the collider's object in world space: scaled, then rotated, then moved.
Vec2 ToWorld(const Collider2D& c, Vec2 local) {
    const GameObject& o = c.gameObject();
    Vec3 s = o.WorldScale();
    return o.Position().xy() + Rotate({(c.offset.x + local.x) * s.x, (c.offset.y + local.y) * s.y}, o.WorldRotation());
}

bool InPolygon(const std::vector<Vec2>& poly, Vec2 p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 &a = poly[i], &b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

Vec2 ClosestOnSegment(Vec2 a, Vec2 b, Vec2 p) {
    Vec2 ab = b - a;
    float len2 = ab.SqrLength();
    float t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

Vec2 ClosestOnPolygon(const std::vector<Vec2>& poly, Vec2 p) {
    if (poly.empty()) return p;
    if (poly.size() > 2 && InPolygon(poly, p)) return p;
    Vec2 best = poly[0];
    float bestD = std::numeric_limits<float>::max();
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        Vec2 q = ClosestOnSegment(poly[j], poly[i], p);
        float d = (q - p).SqrLength();
        if (d < bestD) { bestD = d; best = q; }
    }
    return best;
}

Rect BoundsOf(const std::vector<Vec2>& pts) {
    if (pts.empty()) return {};
    float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (auto p : pts) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<Vec2> BoxCorners(const BoxCollider2D& b) {
    Vec2 h = b.size / 2;
    return {ToWorld(b, {-h.x, -h.y}), ToWorld(b, {h.x, -h.y}), ToWorld(b, {h.x, h.y}), ToWorld(b, {-h.x, h.y})};
}
std::vector<Vec2> PolyWorld(const PolygonCollider2D& p) {
    std::vector<Vec2> out;
    out.reserve(p.points.size());
    for (auto q : p.points) out.push_back(ToWorld(p, q));
    return out;
}
Vec2 CircleCenter(const CircleCollider2D& c) { return ToWorld(c, {0, 0}); }
float CircleRadius(const CircleCollider2D& c) {
    Vec3 s = c.gameObject().WorldScale();
    return c.radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

// Entry distance of the segment origin + dir * [0, maxDist] into the shape, or < 0 for a miss.
float SegmentPolygon(const std::vector<Vec2>& poly, Vec2 o, Vec2 d, float maxDist) {
    float best = -1;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        Vec2 a = poly[j], e = poly[i] - poly[j];
        float den = Cross(d, e);
        if (std::fabs(den) < 1e-12f) continue;  // parallel to this edge
        float t = Cross(a - o, e) / den, u = Cross(a - o, d) / den;
        if (t >= 0 && t <= maxDist && u >= 0 && u <= 1 && (best < 0 || t < best)) best = t;
    }
    return best;
}
float SegmentCircle(Vec2 c, float r, Vec2 o, Vec2 d, float maxDist) {
    Vec2 m = o - c;
    float b = Dot(m, d), cc = m.SqrLength() - r * r;
    float disc = b * b - cc;
    if (disc < 0) return -1;
    float t = -b - std::sqrt(disc);
    if (t < 0 || t > maxDist) return -1;
    return t;
}

bool Counts(const Collider2D* c) { return c->enabled && c->gameObject().ActiveInHierarchy(); }

int DrawOrderOf(const Collider2D* c) {
    if (auto* s = c->gameObject().GetComponent<Sprite>()) return s->order;
    if (auto* s = c->gameObject().GetComponentInChildren<Sprite>()) return s->order;
    return 0;
}

// Distance along the ray at which it meets the collider; -1 for a miss; 0 when starting inside.
float RayDistance(const Collider2D* c, Vec2 o, Vec2 d, float maxDist) {
    if (c->OverlapPoint(o)) return 0;
    if (auto* b = dynamic_cast<const BoxCollider2D*>(c)) return SegmentPolygon(BoxCorners(*b), o, d, maxDist);
    if (auto* ci = dynamic_cast<const CircleCollider2D*>(c)) return SegmentCircle(CircleCenter(*ci), CircleRadius(*ci), o, d, maxDist);
    if (auto* p = dynamic_cast<const PolygonCollider2D*>(c)) {
        auto pts = PolyWorld(*p);
        return pts.size() < 2 ? -1 : SegmentPolygon(pts, o, d, maxDist);
    }
    return -1;
}
}  // namespace

bool BoxCollider2D::OverlapPoint(Vec2 p) const { return InPolygon(BoxCorners(*this), p) || ClosestPoint(p) == p; }
Vec2 BoxCollider2D::ClosestPoint(Vec2 p) const {
    auto corners = BoxCorners(*this);
    // Degenerate (zero-size) boxes still answer with their nearest edge point.
    return ClosestOnPolygon(corners, p);
}
Rect BoxCollider2D::WorldBounds() const { return BoundsOf(BoxCorners(*this)); }

bool CircleCollider2D::OverlapPoint(Vec2 p) const {
    float r = CircleRadius(*this);
    return (p - CircleCenter(*this)).SqrLength() <= r * r;
}
Vec2 CircleCollider2D::ClosestPoint(Vec2 p) const {
    Vec2 c = CircleCenter(*this), d = p - c;
    float r = CircleRadius(*this), len = d.Length();
    if (len <= r) return p;
    return c + d * (r / len);
}
Rect CircleCollider2D::WorldBounds() const {
    Vec2 c = CircleCenter(*this);
    float r = CircleRadius(*this);
    return {c.x - r, c.y - r, 2 * r, 2 * r};
}

bool PolygonCollider2D::OverlapPoint(Vec2 p) const {
    auto pts = PolyWorld(*this);
    return pts.size() >= 3 && InPolygon(pts, p);
}
Vec2 PolygonCollider2D::ClosestPoint(Vec2 p) const { return ClosestOnPolygon(PolyWorld(*this), p); }
Rect PolygonCollider2D::WorldBounds() const { return BoundsOf(PolyWorld(*this)); }

std::vector<RaycastHit> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float maxDistance) const {
    std::vector<RaycastHit> hits;
    float len = direction.Length();
    if (len <= 0 || maxDistance < 0) return hits;
    Vec2 d = direction / len;
    for (auto* c : scene_.CachedObjectsOfType<Collider2D>()) {
        if (!Counts(c)) continue;
        float t = RayDistance(c, origin, d, maxDistance);
        if (t >= 0) hits.push_back({c, origin + d * t, t});
    }
    std::stable_sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
    return hits;
}

RaycastHit Physics2D::Raycast(Vec2 origin, Vec2 direction, float maxDistance) const {
    auto all = RaycastAll(origin, direction, maxDistance);
    return all.empty() ? RaycastHit{} : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point) const {
    struct Hit { Collider2D* c; int order; size_t index; };
    std::vector<Hit> hits;
    const auto& all = scene_.CachedObjectsOfType<Collider2D>();
    for (size_t i = 0; i < all.size(); ++i)
        if (Counts(all[i]) && all[i]->OverlapPoint(point)) hits.push_back({all[i], DrawOrderOf(all[i]), i});
    std::sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.order != b.order ? a.order > b.order : a.index > b.index; });
    std::vector<Collider2D*> out;
    for (auto& h : hits) out.push_back(h.c);
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vec2 point) const {
    auto all = OverlapPointAll(point);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 center, float radius) const {
    std::vector<Collider2D*> out;
    for (auto* c : scene_.CachedObjectsOfType<Collider2D>())
        if (Counts(c) && (c->ClosestPoint(center) - center).SqrLength() <= radius * radius) out.push_back(c);
    return out;
}

}  // namespace platform
