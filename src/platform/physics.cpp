/*
 * Answers ray, point and circle queries against a scene's box, circle and polygon colliders. A
 * query gathers candidates, either by walking the whole scene or through ColliderIndex, which
 * sorts enlarged bounds into horizontal bands. Counts then drops what the filter excludes, and
 * WorldShape tests the exact geometry at the collider's current pose. Queries get the index
 * through Index(), which rebuilds it when the scene's query epoch has changed. Results are ranked
 * by distance, draw order or serial, so the order in which candidates were visited does not show
 * in them.
 */
#include "platform/physics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "platform/render.h"

namespace platform {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Even-odd rule: counts the edges crossed by a ray going from p towards larger x, and an odd count
// means inside. For a square from (0,0) to (2,2) and p (1,1), only the edge at x = 2 toggles `in`.
bool InPolygon(const std::vector<Vec2>& poly, Vec2 p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 &a = poly[i], &b = poly[j];
        // The comparison is strict on one side only, so a corner shared by two edges is not
        // counted twice. It also skips horizontal edges, which keeps b.y - a.y from being zero in
        // the division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

Vec2 ClosestOnSegment(Vec2 a, Vec2 b, Vec2 p) {
    Vec2 ab = b - a;
    float len2 = ab.SqrLength();
    // t is the projection of p along the segment, clamped to its ends. With a (0,0), b (4,0) and p
    // (6,3) it is 24 / 16 = 1.5, clamped to 1, which gives b. A segment of zero length yields a
    // instead of dividing by zero.
    float t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

Vec2 ClosestOnPolygon(const std::vector<Vec2>& poly, Vec2 p) {
    if (poly.empty()) return p;
    // A point inside is its own closest point, so a circle centred within the polygon is at
    // distance 0 from it. With one or two points there is no inside and only the edge loop
    // applies.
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

// Entry distance of the segment origin + dir * [0, maxDist] into the polygon's edges, or < 0.
float SegmentPolygon(const std::vector<Vec2>& poly, Vec2 o, Vec2 d, float maxDist) {
    float best = -1;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        Vec2 a = poly[j], e = poly[i] - poly[j];
        float den = Cross(d, e);
        if (std::fabs(den) < 1e-12f) continue;  // parallel to this edge
        // Solves o + d * t = a + e * u with cross products; u in [0, 1] means the crossing lies on
        // the edge itself. From (0,0) along (1,0), the edge from (3,-1) to (3,1) gives den 2, t =
        // 6 / 2 = 3 and u = 1 / 2.
        float t = Cross(a - o, e) / den, u = Cross(a - o, d) / den;
        if (t >= 0 && t <= maxDist && u >= 0 && u <= 1 && (best < 0 || t < best)) best = t;
    }
    return best;
}

// Solves the quadratic for |o + d * t - c| = r, relying on `d` having length 1 so that its leading
// factor drops out. For centre (5,0), r 2 and a ray from (0,0) along x: b = -5, cc = 21, disc = 4,
// t = 5 - 2 = 3.
float SegmentCircle(Vec2 c, float r, Vec2 o, Vec2 d, float maxDist) {
    Vec2 m = o - c;
    float b = Dot(m, d), cc = m.SqrLength() - r * r;
    float disc = b * b - cc;
    if (disc < 0) return -1;
    // Only the nearer root is looked at. Ray has already answered for origins inside the circle,
    // so a negative value here means that the circle lies behind the origin.
    float t = -b - std::sqrt(disc);
    if (t < 0 || t > maxDist) return -1;
    return t;
}

// Touching edges count as overlap. Point queries depend on this, since they pass an area of zero
// width and height.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

// The part [t0, t1] of the ray origin + d * t (t from 0 to reach) inside `w`; false when none.
bool ClipSegment(const Rect& w, Vec2 origin, Vec2 d, float reach, float& t0, float& t1) {
    // Narrows [t0, t1] by one axis at a time. For a window of 0..10 on both axes, origin (-5,5),
    // direction (1,0) and reach 8, the x axis gives 5..15, leaving [5, 8]. The y axis is parallel,
    // so it only checks that 5 lies within the window.
    t0 = 0;
    t1 = reach;
    const float o2[2] = {origin.x, origin.y}, d2[2] = {d.x, d.y}, lo[2] = {w.x, w.y}, hi[2] = {w.x + w.w, w.y + w.h};
    for (int a = 0; a < 2; ++a) {
        if (std::fabs(d2[a]) < 1e-12f) {
            if (o2[a] < lo[a] || o2[a] > hi[a]) return false;
            continue;
        }
        float ta = (lo[a] - o2[a]) / d2[a], tb = (hi[a] - o2[a]) / d2[a];
        t0 = std::max(t0, std::min(ta, tb));
        t1 = std::min(t1, std::max(ta, tb));
        if (t0 > t1) return false;
    }
    return true;
}

// A query marks the colliders it has visited with a stamp no earlier query used. Scenes on other
// threads (the simulator plays games at once) query too, so the counter is atomic: a plain one
// could hand out a used stamp again and the query would skip colliders it never looked at.
uint64_t NextStamp() {
    static std::atomic<uint64_t> stamp{0};
    // Relaxed order is enough because only the uniqueness of the number matters; no other data is
    // published through it.
    return stamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The object's own sprite decides, then one found among its children. A collider without a sprite
// ranks as order 0.
int DrawOrderOf(const Collider2D* c) {
    if (auto* s = c->gameObject().GetComponent<Sprite>()) return s->order;
    if (auto* s = c->gameObject().GetComponentInChildren<Sprite>()) return s->order;
    return 0;
}
}  // namespace

// A collider's shape in world space as it stands now: local points are scaled by the world
// scale, turned by the world rotation and moved to the world position.
struct WorldShape {
    Collider2D::Shape kind;
    Vec2 center{};            // box, circle
    Vec2 half{};              // box: half extents along its own axes
    float c = 1, s = 0;       // box: its rotation
    bool rotated = false;
    float radius = 0;         // circle
    const std::vector<Vec2>* poly = nullptr;  // polygon: world points

    // Takes a snapshot of the pose: later movement of the object is not seen, so the queries make
    // a new one for each test. Without rotation, c and s stay 1 and 0 and the trigonometry is
    // skipped.
    static WorldShape Of(const Collider2D& col) {
        WorldShape w{col.shape()};
        const GameObject::Pose pose = col.gameObject().WorldPose();
        if (pose.rotation != 0) {
            w.rotated = true;
            w.c = std::cos(pose.rotation * kDegToRad);
            w.s = std::sin(pose.rotation * kDegToRad);
        }
        // Scale must come before rotation. With scale (2,1) and a turn of 90 degrees, local (1,0)
        // becomes (2,0) and then (0,2), before the world position is added.
        auto toWorld = [&](Vec2 local) {
            Vec2 v{local.x * pose.scale.x, local.y * pose.scale.y};
            if (w.rotated) v = {v.x * w.c - v.y * w.s, v.x * w.s + v.y * w.c};
            return pose.position.xy() + v;
        };
        switch (col.shape()) {
        case Collider2D::Shape::Box: {
            const auto& b = static_cast<const BoxCollider2D&>(col);
            w.center = toWorld(b.offset);
            // A negative scale mirrors the box, so the absolute value is taken. Closest clamps to
            // [-half, half] and needs the lower bound not to exceed the upper one.
            w.half = {std::fabs(b.size.x * pose.scale.x) / 2, std::fabs(b.size.y * pose.scale.y) / 2};
            break;
        }
        case Collider2D::Shape::Circle: {
            const auto& ci = static_cast<const CircleCollider2D&>(col);
            w.center = toWorld(ci.offset);
            // A circle stays a circle under uneven scale and takes the larger axis: radius 1 at
            // scale (2,3) becomes 3.
            w.radius = ci.radius * std::max(std::fabs(pose.scale.x), std::fabs(pose.scale.y));
            break;
        }
        case Collider2D::Shape::Polygon: {
            const auto& p = static_cast<const PolygonCollider2D&>(col);
            // The points go into a buffer owned by the collider, so repeated queries can reuse its
            // memory. `poly` points to that buffer: the next Of for the same collider rewrites it,
            // and the shape must not outlive the collider.
            p.world_.resize(p.points.size());
            for (size_t i = 0; i < p.points.size(); ++i) p.world_[i] = toWorld(p.offset + p.points[i]);
            w.poly = &p.world_;
            break;
        }
        }
        return w;
    }

    // Undoes the box's rotation after moving its centre to the origin, so the box tests can work
    // on plain axis-aligned extents. Turn is the reverse rotation, but leaves adding the centre to
    // the caller.
    Vec2 ToLocal(Vec2 p) const {
        Vec2 q = p - center;
        return rotated ? Vec2{q.x * c + q.y * s, -q.x * s + q.y * c} : q;
    }
    Vec2 Turn(Vec2 l) const { return rotated ? Vec2{l.x * c - l.y * s, l.x * s + l.y * c} : l; }

    Rect Bounds() const {
        switch (kind) {
        case Collider2D::Shape::Box: {
            // Projects the turned half extents onto the world axes. With half (2,1) at 90 degrees,
            // c is about 0 and s is 1, so ex = 1 and ey = 2.
            float ex = std::fabs(c) * half.x + std::fabs(s) * half.y, ey = std::fabs(s) * half.x + std::fabs(c) * half.y;
            return {center.x - ex, center.y - ey, 2 * ex, 2 * ey};
        }
        case Collider2D::Shape::Circle: return {center.x - radius, center.y - radius, 2 * radius, 2 * radius};
        case Collider2D::Shape::Polygon: return BoundsOf(*poly);
        }
        return {};
    }

    bool Contains(Vec2 p) const {
        switch (kind) {
        case Collider2D::Shape::Box: {
            Vec2 l = ToLocal(p);
            return std::fabs(l.x) <= half.x && std::fabs(l.y) <= half.y;  // edges count
        }
        case Collider2D::Shape::Circle: return (p - center).SqrLength() <= radius * radius;
        case Collider2D::Shape::Polygon: return poly->size() >= 3 && InPolygon(*poly, p);
        }
        return false;
    }

    Vec2 Closest(Vec2 p) const {
        switch (kind) {
        case Collider2D::Shape::Box: {
            Vec2 l = ToLocal(p);
            Vec2 k{std::clamp(l.x, -half.x, half.x), std::clamp(l.y, -half.y, half.y)};
            // Nothing was clamped, so the point is inside or on the edge. Returning p itself
            // avoids rounding from turning it there and back, and the distance comes out as
            // exactly 0.
            if (k == l) return p;
            return center + Turn(k);
        }
        case Collider2D::Shape::Circle: {
            Vec2 d = p - center;
            float len = d.Length();
            if (len <= radius) return p;
            return center + d * (radius / len);
        }
        case Collider2D::Shape::Polygon: return ClosestOnPolygon(*poly, p);
        }
        return p;
    }

    // Distance along the unit direction `d` at which the ray meets the shape; -1 for a miss;
    // 0 when it starts inside.
    float Ray(Vec2 o, Vec2 d, float maxDist) const {
        // Settling the inside case first lets the branches below treat a negative entry distance
        // as a miss.
        if (Contains(o)) return 0;
        switch (kind) {
        case Collider2D::Shape::Box: {
            // The ray is turned into the box's own frame. Rotation keeps lengths, so distances
            // found there are also world distances.
            Vec2 lo = ToLocal(o), ld = rotated ? Vec2{d.x * c + d.y * s, -d.x * s + d.y * c} : d;
            float tNear = -std::numeric_limits<float>::infinity(), tFar = std::numeric_limits<float>::infinity();
            const float lov[2] = {lo.x, lo.y}, ldv[2] = {ld.x, ld.y}, hv[2] = {half.x, half.y};
            for (int a = 0; a < 2; ++a) {
                if (std::fabs(ldv[a]) < 1e-12f) {
                    if (std::fabs(lov[a]) > hv[a]) return -1;
                    continue;
                }
                float t1 = (-hv[a] - lov[a]) / ldv[a], t2 = (hv[a] - lov[a]) / ldv[a];
                // The ray is inside the box where its spans on both axes overlap: from the latest
                // entry to the earliest exit. For half (1,1), centre (5,0) and a ray from (0,0)
                // along x, the x axis gives 4 and 6, so the hit is at 4.
                tNear = std::max(tNear, std::min(t1, t2));
                tFar = std::min(tFar, std::max(t1, t2));
            }
            if (tNear > tFar || tNear < 0 || tNear > maxDist) return -1;
            return tNear;
        }
        case Collider2D::Shape::Circle: return SegmentCircle(center, radius, o, d, maxDist);
        case Collider2D::Shape::Polygon: return poly->size() < 2 ? -1 : SegmentPolygon(*poly, o, d, maxDist);
        }
        return -1;
    }
};

// These methods compute the world shape anew on each call, so they follow the current transform
// and need neither the index nor a scene query.
bool BoxCollider2D::OverlapPoint(Vec2 p) const { return WorldShape::Of(*this).Contains(p); }
Vec2 BoxCollider2D::ClosestPoint(Vec2 p) const { return WorldShape::Of(*this).Closest(p); }
Rect BoxCollider2D::WorldBounds() const { return WorldShape::Of(*this).Bounds(); }
bool CircleCollider2D::OverlapPoint(Vec2 p) const { return WorldShape::Of(*this).Contains(p); }
Vec2 CircleCollider2D::ClosestPoint(Vec2 p) const { return WorldShape::Of(*this).Closest(p); }
Rect CircleCollider2D::WorldBounds() const { return WorldShape::Of(*this).Bounds(); }
bool PolygonCollider2D::OverlapPoint(Vec2 p) const { return WorldShape::Of(*this).Contains(p); }
Vec2 PolygonCollider2D::ClosestPoint(Vec2 p) const { return WorldShape::Of(*this).Closest(p); }
Rect PolygonCollider2D::WorldBounds() const { return WorldShape::Of(*this).Bounds(); }

// ---------------------------------------------------------------- bounds index

namespace {
constexpr int kMaxBands = 2048;
}

// Rows beyond either end fall into the first or last band. The negated test also sends NaN to band
// 0, and the cap at 1e9 keeps the conversion to int within range. At least one band must exist,
// otherwise the result is -1.
int ColliderIndex::BandOf(float y) const {
    float b = std::floor((y - y0_) / bandHeight_);
    if (!(b >= 0)) return 0;
    return std::min(static_cast<int>(std::min(b, 1e9f)), static_cast<int>(bands_.size()) - 1);
}

void ColliderIndex::Build(const Scene& scene) {
    colliders_.clear();
    extras_.clear();
    std::vector<Rect>& rects = rects_;
    rects.clear();
    scene.ForEachObjectOfType<Collider2D>([&](Collider2D* c) {
        Rect r = c->WorldBounds();
        const float m = Physics2D::kMotionMargin;
        colliders_.push_back(c);
        // Bounds are enlarged on each side, so a collider that has moved since the build is still
        // found while it stays within its enlarged rectangle. The exact test afterwards uses the
        // current pose.
        rects.push_back({r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m});
    });
    // The bands are emptied rather than discarded, so their entry vectors keep their memory for
    // the next build.
    for (auto& b : bands_) {
        b.entries.clear();
        b.maxWidth = 0;
    }
    // Set before the early return, so that a scene without colliders also counts as built and is
    // not walked again by each query of the same epoch.
    built_ = true;
    epoch_ = scene.QueryEpoch();
    if (colliders_.empty()) {
        bands_.clear();
        world_ = {};
        return;
    }
    float x0 = rects[0].x, x1 = x0 + rects[0].w, y0 = rects[0].y, y1 = y0 + rects[0].h;
    for (auto& r : rects) {
        x0 = std::min(x0, r.x); x1 = std::max(x1, r.x + r.w);
        y0 = std::min(y0, r.y); y1 = std::max(y1, r.y + r.h);
    }
    world_ = {x0, y0, x1 - x0, y1 - y0};
    y0_ = y0;
    // The band height doubles until the rows fit within kMaxBands. A height of 5000 gives 2500
    // bands at height 2, still too many, and 1250 at height 4. The extra band added below takes
    // the top edge.
    bandHeight_ = 1;
    while ((y1 - y0) / bandHeight_ >= kMaxBands) bandHeight_ *= 2;
    bands_.resize(static_cast<size_t>((y1 - y0) / bandHeight_) + 1);
    for (uint32_t i = 0; i < colliders_.size(); ++i) {
        const Rect& r = rects[i];
        // A collider is entered in each band its rows touch: y from 0.5 to 2.5 with bands of
        // height 1 starting at 0 goes into bands 0, 1 and 2. Queries therefore need stamps to
        // avoid testing it repeatedly.
        for (int b = BandOf(r.y), e = BandOf(r.y + r.h); b <= e; ++b) {
            bands_[b].entries.push_back({r.x, r.x + r.w, i});
            // Entries are sorted by left edge only, so the widest entry tells a search how far to
            // the left of its area one can start and still reach in.
            bands_[b].maxWidth = std::max(bands_[b].maxWidth, r.w);
        }
    }
    for (auto& b : bands_) {
        auto& en = b.entries;
        // Nearly sorted from one step to the next (and by creation for rows of units).
        if (!std::is_sorted(en.begin(), en.end(), [](const Entry& a, const Entry& c) { return a.minX < c.minX; }))
            std::sort(en.begin(), en.end(), [](const Entry& a, const Entry& c) { return a.minX < c.minX; });
    }
}

ColliderIndex* Physics2D::Index() const {
    // A null result tells the caller to walk the scene instead. In Auto mode the index is used
    // only during a query pass.
    if (mode_ == Mode::Scan || (mode_ == Mode::Auto && !scene_.InQueryPass())) return nullptr;
    ColliderIndex& index = scene_.Colliders();
    if (!index.built_ || index.epoch_ != scene_.QueryEpoch()) index.Build(scene_);
    return &index;
}

namespace {
bool Counts(const Collider2D* c, const QueryFilter& f) {
    const GameObject& o = c->gameObject();
    // Checked at query time and not in Build, so switching a collider or object off takes effect
    // even while the index still lists it.
    if (!c->enabled || !o.ActiveInHierarchy() || o.IsDestroyed()) return false;
    // A layer outside 0..31 has no bit in the mask and passes any filter; the range check also
    // keeps the shift valid.
    if (c->layer >= 0 && c->layer < 32 && !(f.layerMask & (1u << c->layer))) return false;
    // Walking up the parents excludes the ignored object together with everything below it.
    if (f.ignore)
        for (const GameObject* a = &o; a; a = a->Parent())
            if (a == f.ignore) return false;
    return true;
}
}  // namespace

// Calls fn(collider) once for every counted collider whose (indexed) bounds may meet `area`.
template <class Fn>
void Physics2D::Candidates(const Rect& area, Fn&& fn) const {
    ColliderIndex* index = Index();
    if (!index) {
        scene_.ForEachObjectOfType<Collider2D>(fn);
        return;
    }
    const uint64_t stamp = NextStamp();
    auto visit = [&](Collider2D* c) {
        // A collider can be listed in several bands; the stamp lets only its first visit in this
        // query through.
        if (c->queryStamp_ == stamp) return;
        c->queryStamp_ = stamp;
        fn(c);
    };
    if (!index->bands_.empty() && Overlaps(area, index->world_)) {
        for (int b = index->BandOf(area.y), e = index->BandOf(area.y + area.h); b <= e; ++b) {
            const auto& band = index->bands_[b];
            const auto& en = band.entries;
            // Starts at the last entry whose left edge is not beyond the area and walks left. For
            // an area of x 10..12 and maxWidth 3, the walk stops at a minX below 7, as nothing
            // from there on can reach 10. An entry spanning 8..9 is passed over by the maxX check.
            auto it = std::upper_bound(en.begin(), en.end(), area.x + area.w,
                                       [](float x, const ColliderIndex::Entry& v) { return x < v.minX; });
            while (it != en.begin()) {
                --it;
                if (it->minX + band.maxWidth < area.x) break;
                if (it->maxX >= area.x) visit(index->colliders_[it->collider]);
            }
        }
    }
    for (auto* c : index->extras_) visit(c);
}

namespace {
// Equal distances are settled by the lower serial, the same rule Raycast uses for its best hit.
bool Before(const RaycastHit& a, const RaycastHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.collider->Serial() < b.collider->Serial();
}
}  // namespace

RaycastHit Physics2D::Raycast(Vec2 origin, Vec2 direction, float maxDistance, const QueryFilter& filter) const {
    RaycastHit best;
    float len = direction.Length();
    if (len <= 0 || maxDistance < 0) return best;
    // With a unit direction, t is a world distance and can be compared with maxDistance directly.
    const Vec2 d = direction / len;
    float bestT = maxDistance;
    auto test = [&](Collider2D* c) {
        if (!Counts(c, filter)) return;
        float t = WorldShape::Of(*c).Ray(origin, d, maxDistance);
        if (t < 0) return;
        if (!best || t < bestT || (t == bestT && c->Serial() < best.collider->Serial())) {
            best = {c, origin + d * t, t};
            bestT = t;
        }
    };
    ColliderIndex* index = Index();
    if (!index) {
        scene_.ForEachObjectOfType<Collider2D>(test);
        return best;
    }
    const uint64_t stamp = NextStamp();
    auto visit = [&](Collider2D* c) {
        if (c->queryStamp_ == stamp) return;
        c->queryStamp_ = stamp;
        test(c);
    };
    // Clip the segment to the indexed area, then walk each band it crosses in the ray's x
    // direction and stop once no entry further on can be nearer than the best hit.
    float t0 = 0, t1 = 0;
    bool inside = !index->bands_.empty() && ClipSegment(index->world_, origin, d, std::min(maxDistance, 1e9f), t0, t1);
    if (inside) {
        float ya = origin.y + d.y * t0, yb = origin.y + d.y * t1;
        int b0 = index->BandOf(std::min(ya, yb)), b1 = index->BandOf(std::max(ya, yb));
        // Bands are walked by rising row even when the ray points down, so a hit in one band is
        // not final. The best hit carries over and shortens the search in the remaining bands.
        for (int b = b0; b <= b1; ++b) {
            // The part of the segment inside this band's rows.
            float s0 = t0, s1 = t1;
            if (std::fabs(d.y) >= 1e-12f && b0 != b1) {
                float yLo = index->y0_ + b * index->bandHeight_, yHi = yLo + index->bandHeight_;
                // BandOf puts rows beyond the ends into the outer bands, so those two are treated
                // as open-ended here.
                if (b == 0) yLo = -std::numeric_limits<float>::infinity();
                if (b == static_cast<int>(index->bands_.size()) - 1) yHi = std::numeric_limits<float>::infinity();
                // With bands of height 1 from y 0, origin (0,0.5) and direction (0.6,0.8), band 1
                // holds the ray from t 0.625 to 1.875, so only x from 0.375 to 1.125 is searched
                // there.
                float ta = (yLo - origin.y) / d.y, tb = (yHi - origin.y) / d.y;
                s0 = std::max(s0, std::min(ta, tb));
                s1 = std::min(s1, std::max(ta, tb));
                if (s0 > s1) continue;
            }
            float xa = origin.x + d.x * s0, xb = origin.x + d.x * s1;
            float xLo = std::min(xa, xb), xHi = std::max(xa, xb);
            const auto& band = index->bands_[b];
            const auto& en = band.entries;
            if (d.x >= 0) {
                auto it = std::lower_bound(en.begin(), en.end(), xLo - band.maxWidth,
                                           [](const ColliderIndex::Entry& v, float x) { return v.minX < x; });
                for (; it != en.end() && it->minX <= xHi; ++it) {
                    // Left edges only grow from here on. With origin x 0, d.x 1 and a best hit at
                    // 4, an entry starting at x 5 ends the walk. The strict comparison still lets
                    // equal distances reach the serial rule.
                    if (best && d.x > 0 && (it->minX - origin.x) / d.x > bestT) break;
                    if (it->maxX >= xLo) visit(index->colliders_[it->collider]);
                }
            } else {
                auto it = std::upper_bound(en.begin(), en.end(), xHi,
                                           [](float x, const ColliderIndex::Entry& v) { return x < v.minX; });
                while (it != en.begin()) {
                    --it;
                    if (it->minX + band.maxWidth < xLo) break;
                    // Going left, an entry is met at its right edge, which is at most minX +
                    // maxWidth. With origin x 10, d.x -1, maxWidth 2 and a best hit at 3, minX 4
                    // means a distance of at least 4, so the walk ends.
                    if (best && (origin.x - (it->minX + band.maxWidth)) / -d.x > bestT) break;
                    if (it->maxX >= xLo) visit(index->colliders_[it->collider]);
                }
            }
        }
    }
    for (auto* c : index->extras_) visit(c);
    return best;
}

size_t Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float maxDistance, std::vector<RaycastHit>& out,
                             const QueryFilter& filter) const {
    out.clear();
    float len = direction.Length();
    if (len <= 0 || maxDistance < 0) return 0;
    const Vec2 d = direction / len;
    // Only the part of the ray inside the indexed area can meet an indexed collider (and a far
    // end point would lose the near one to rounding).
    Rect area{origin.x, origin.y, 0, 0};
    if (ColliderIndex* index = Index(); index && !index->bands_.empty()) {
        float t0, t1;
        if (ClipSegment(index->world_, origin, d, std::min(maxDistance, 1e9f), t0, t1)) {
            Vec2 a = origin + d * t0, b = origin + d * t1;
            // The area is the upright box around the clipped segment, so a diagonal ray also
            // brings in colliders beside it; the exact Ray test drops them.
            area = {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
        } else {
            // One unit off the corner, because merely touching the indexed area would count as an
            // overlap.
            area = {index->world_.x - 1, index->world_.y - 1, 0, 0};  // outside: only late additions
        }
    }
    Candidates(area, [&](Collider2D* c) {
        if (!Counts(c, filter)) return;
        float t = WorldShape::Of(*c).Ray(origin, d, maxDistance);
        if (t >= 0) out.push_back({c, origin + d * t, t});
    });
    std::sort(out.begin(), out.end(), Before);
    return out.size();
}

std::vector<RaycastHit> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float maxDistance) const {
    std::vector<RaycastHit> hits;
    RaycastAll(origin, direction, maxDistance, hits);
    return hits;
}

size_t Physics2D::OverlapPointAll(Vec2 point, std::vector<Collider2D*>& out, const QueryFilter& filter) const {
    out.clear();
    Candidates({point.x, point.y, 0, 0}, [&](Collider2D* c) {
        if (Counts(c, filter) && WorldShape::Of(*c).Contains(point)) out.push_back(c);
    });
    // Topmost first: higher draw order, then higher serial. Serials 10, 11 and 12 with orders 5, 2
    // and 5 come out as 12, 10, 11.
    std::sort(out.begin(), out.end(), [](Collider2D* a, Collider2D* b) {
        int oa = DrawOrderOf(a), ob = DrawOrderOf(b);
        return oa != ob ? oa > ob : a->Serial() > b->Serial();
    });
    return out.size();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point) const {
    std::vector<Collider2D*> out;
    OverlapPointAll(point, out);
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, const QueryFilter& filter) const {
    Collider2D* best = nullptr;
    int bestOrder = 0;
    Candidates({point.x, point.y, 0, 0}, [&](Collider2D* c) {
        if (!Counts(c, filter) || !WorldShape::Of(*c).Contains(point)) return;
        int order = DrawOrderOf(c);
        // Must keep the same ranking as the sort in OverlapPointAll, so that this returns the
        // first element of that list without building it.
        if (!best || order > bestOrder || (order == bestOrder && c->Serial() > best->Serial())) {
            best = c;
            bestOrder = order;
        }
    });
    return best;
}

size_t Physics2D::OverlapCircleAll(Vec2 center, float radius, std::vector<Collider2D*>& out,
                                   const QueryFilter& filter) const {
    out.clear();
    Candidates({center.x - radius, center.y - radius, 2 * radius, 2 * radius}, [&](Collider2D* c) {
        // Touching counts: a box whose right edge is at x 2 and a circle of radius 3 around (5,0)
        // give a squared distance of 9 against 9, a hit.
        if (Counts(c, filter) && (WorldShape::Of(*c).Closest(center) - center).SqrLength() <= radius * radius)
            out.push_back(c);
    });
    std::sort(out.begin(), out.end(), [](Collider2D* a, Collider2D* b) { return a->Serial() < b->Serial(); });
    return out.size();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 center, float radius) const {
    std::vector<Collider2D*> out;
    OverlapCircleAll(center, radius, out);
    return out;
}

Collider2D* Physics2D::OverlapCircle(Vec2 center, float radius, const QueryFilter& filter) const {
    Collider2D* first = nullptr;
    Candidates({center.x - radius, center.y - radius, 2 * radius, 2 * radius}, [&](Collider2D* c) {
        // Keeps the lowest serial, which is the first element OverlapCircleAll would give.
        // Comparing serials first spares the shape test for colliders that could not win anyway.
        if (first && c->Serial() > first->Serial()) return;
        if (Counts(c, filter) && (WorldShape::Of(*c).Closest(center) - center).SqrLength() <= radius * radius)
            first = c;
    });
    return first;
}

}  // namespace platform
