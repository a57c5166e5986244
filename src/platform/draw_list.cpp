// The frame's draw list: the world back to front, then the screen canvases.
//
// World items sort by `order`, then creation. A SortingGroup draws its subtree as one block at
// the group's own order: blocks and loose items sort together, then each block's items among
// themselves. Building reuses the previous frame's items and scratch, so it allocates nothing
// once the scene has settled.
#include <algorithm>
#include <cmath>

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/engine_pending.h"

namespace platform {

namespace {
// A flat colour at least this opaque drawn over a whole label dims it (TextFrameOf).
constexpr float kDimAlpha = 0.3f;

// A number for the state a figure's animator is in (its definition and state); 0: unknown.
uint64_t PictureState(const Animator* a) {
    if (!a || !a->Definition() || a->CurrentStateIndex() < 0) return 0;
    const auto def = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a->Definition()));
    return (def * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(a->CurrentStateIndex()) ^ (1ull << 63);
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

// Hands out the list's items in turn, reusing last frame's (and their strings' storage).
struct Emitter {
    std::vector<DrawItem>& items;
    size_t used = 0;
    // A blank item (every field at its default; the asset string keeps its storage).
    DrawItem& Next() {
        static const DrawItem kBlank{};
        DrawItem& d = Raw();
        d = kBlank;
        return d;
    }
    // The next item as last frame left it: the caller sets every field.
    DrawItem& Raw() {
        if (used < items.size()) return items[used++];
        ++used;
        return items.emplace_back();
    }
    void Finish() { items.resize(used); }
};

// Items of one user-interface element at its ScreenRect `r`; `world` turns the rect's top-left
// into bottom-left.
void ElementItems(const UIElement& e, const Rect& r, bool world, float scale, int order, Emitter& out) {
    auto base = [&](DrawItem::Kind k) -> DrawItem& {
        DrawItem& d = out.Raw();  // every field, as a blank item has it unless set below
        d.kind = k;
        d.screenSpace = !world;
        d.asset.clear();
        d.pos = {r.x, r.y};
        d.size = {r.w, r.h};
        d.end = {};
        d.rotation = 0;
        d.pivot = {0, 0};
        d.color = {};
        d.emission = {0, 0, 0, 1};
        d.look = Look::Normal;
        d.textureOffset = {};
        d.tileLength = 0;
        d.flipX = false;
        d.fontSize = 0;
        d.align = 0;
        d.bold = false;
        d.clip = {};
        d.objectId = e.gameObject().Id();
        d.order = order;
        return d;
    };
    const UIElement::DrawKind kind = e.GetDrawKind();
    if (kind == UIElement::DrawKind::Label) {
        auto* l = static_cast<const Label*>(&e);
        if (l->text.empty()) return;
        DrawItem& d = base(DrawItem::Kind::Text);
        d.asset = l->text;
        d.color = l->color;
        d.fontSize = l->fontSize * scale;
        d.align = l->align;
        d.bold = l->bold;
    } else if (kind == UIElement::DrawKind::Image) {
        auto* im = static_cast<const Image*>(&e);
        DrawItem& d = base(im->sprite.empty() ? DrawItem::Kind::Rect : DrawItem::Kind::Sprite);
        d.asset = im->sprite;
        d.color = im->color;
        if (im->fillAmount < 1) {
            float f = std::clamp(im->fillAmount, 0.0f, 1.0f);
            if (f <= 0) { --out.used; return; }  // nothing to draw
            d.size.x = r.w * f;
        }
    } else if (kind == UIElement::DrawKind::Slider) {
        auto* s = static_cast<const Slider*>(&e);
        DrawItem& track = base(DrawItem::Kind::Rect);
        track.color = s->trackColor;
        if (s->fillImage) return;  // the bar's own fill image shows the value
        float w = r.w * s->Normalized();
        if (w <= 0) return;
        DrawItem& fill = base(DrawItem::Kind::Rect);
        fill.size.x = w;
        if (s->fillFromRight) fill.pos.x = r.x + r.w - w;
        fill.color = s->fillColor;
    }
}
}  // namespace

void Engine::RefreshBarFills() const {
    scene_->ForEachObjectOfType<Slider>([](Slider* s) {
        if (Image* fill = s->fillImage.Get()) fill->fillAmount = s->Normalized();
    });
}

std::optional<TextFrame> Engine::TextFrameOf(uint64_t objectId) const {
    const GameObject* o = scene_ ? scene_->FindById(objectId) : nullptr;
    const auto* label = o ? o->GetComponent<UIElement>() : nullptr;
    if (!label) return std::nullopt;
    const Canvas* canvas = label->GetCanvas();
    const bool world = canvas && canvas->mode == Canvas::Mode::World;
    TextFrame out;
    out.world = world;
    const Vec2 screen = backend_ ? backend_->ScreenSize() : Vec2{};
    out.rect = {0, 0, screen.x, screen.y};
    out.name = "screen";
    bool found = false;
    for (const GameObject* at = o; at && !found; at = at->Parent()) {
        const Image* img = at->GetComponent<Image>();
        if (!img || !img->enabled || (img->sprite.empty() && img->color.a < 0.05f)) continue;
        out.rect = img->ScreenRect();
        out.name = at->name;
        found = true;
    }
    if (!found && world) {
        // No panel: the world canvas itself.
        const auto* rect = canvas->gameObject().GetComponent<UIElement>();
        if (!rect) return std::nullopt;
        out.rect = rect->ScreenRect();
        out.name = canvas->gameObject().name;
    }
    // What takes a press at the label's centre.
    const Rect r = label->ScreenRect();
    Vec2 centre = r.Center();
    if (world) {
        const Camera* cam = MainCamera();
        if (!cam) return out;
        centre = cam->WorldToScreen(centre);
    }
    // The first one that draws something decides (a press area enlarging a control draws nothing).
    for (const UIElement* hit : UISystem(*scene_).RaycastAll(centre)) {
        const GameObject* top = &hit->gameObject();
        bool own = false;
        for (const GameObject* at = o; at && !own; at = at->Parent()) own = at == top;
        if (own) break;
        const Image* img = top->GetComponent<Image>();
        if (!img || !img->enabled || (img->sprite.empty() && img->color.a < 0.05f)) continue;
        out.coveredBy = top->name;
        break;
    }
    // A dim drawn over the label while a panel explains the screen under it (a flat colour that
    // lets the presses through): what it dims stands back on purpose.
    if (out.coveredBy.empty() && !world) {
        const std::vector<UIElement*> drawn = UISystem(*scene_).ScreenElements();
        const auto self = std::find(drawn.begin(), drawn.end(), label);
        for (auto it = self == drawn.end() ? self : self + 1; it != drawn.end(); ++it) {
            const auto* img = (*it)->GetDrawKind() == UIElement::DrawKind::Image ? static_cast<const Image*>(*it) : nullptr;
            if (!img || !img->sprite.empty() || img->color.a < kDimAlpha) continue;
            const Rect d = img->ScreenRect();
            if (d.Contains({r.x, r.y}) && d.Contains({r.x + r.w, r.y + r.h})) {
                out.coveredBy = img->gameObject().name;
                break;
            }
        }
    }
    return out;
}

DrawList Engine::BuildDrawList() const {
    DrawList list;
    BuildDrawList(list);
    return list;
}

void Engine::BuildDrawList(DrawList& list) const {
    const Scene& scene = *scene_;
    Pending& p = *pending_;
    Camera* cam = MainCamera();
    Rect view{};
    list.clear = Color{};
    list.cameraCenter = {};
    list.cameraOrthoSize = 5;
    if (cam) {
        list.clear = cam->background;
        list.cameraCenter = cam->gameObject().Position().xy();
        list.cameraOrthoSize = cam->orthoSize;
        view = cam->ViewRect();
    }

    // 1. What the world draws this frame, with its group.
    auto& recs = p.drawRecs;
    recs.clear();
    p.groups.clear();
    const uint64_t stamp = ++p.drawStamp;
    auto groupOf = [&](const GameObject& o) -> uint32_t {
        const SortingGroup* g = o.SortingGroupOf();
        if (!g || !g->enabled) return 0;
        if (g->drawStamp_ != stamp) {
            g->drawStamp_ = stamp;
            g->drawSlot_ = static_cast<uint32_t>(p.groups.size());
            p.groups.push_back(g);
            if (g->onePicture) {
                g->drawOrigin_ = g->gameObject().Position().xy();
                g->drawState_ = PictureState(g->poseAnimator);
            }
        }
        return g->drawSlot_ + 1;
    };
    // The sprites and their objects lie all over the heap: each is asked for a few sprites ahead,
    // so the walk does not wait on memory at every one.
    const std::vector<Sprite*>& sprites = scene.CachedObjectsOfType<Sprite>();
    const size_t nSprites = sprites.size();
    constexpr size_t kAheadSprite = 16, kAheadObject = 8;
    for (size_t i = 0; i < std::min(nSprites, kAheadSprite); ++i) __builtin_prefetch(sprites[i]);
    for (size_t i = 0; i < nSprites; ++i) {
        if (i + kAheadSprite < nSprites) {
            const char* at = reinterpret_cast<const char*>(sprites[i + kAheadSprite]);
            __builtin_prefetch(at);
            __builtin_prefetch(at + 64);
        }
        if (i + kAheadObject < nSprites) {
            // Its transform, its kept pose and its id and group: the first three lines.
            const char* at = reinterpret_cast<const char*>(&sprites[i + kAheadObject]->gameObject());
            __builtin_prefetch(at);
            __builtin_prefetch(at + 64);
            __builtin_prefetch(at + 128);
        }
        const Sprite* s = sprites[i];
        if (!s->enabled || s->sprite.empty()) continue;
        const GameObject& o = s->gameObject();
        // Worked out again only where something moved since the last frame.
        const GameObject::Pose& pose = o.PassPose(stamp);
        float w = s->size.x * std::fabs(pose.scale.x), h = s->size.y * std::fabs(pose.scale.y);
        Rect b{pose.position.x - s->pivot.x * w, pose.position.y - s->pivot.y * h, w, h};
        float m = std::max(b.w, b.h);  // margin: rotation may swing the corners out
        if (cam && !Overlaps({b.x - m, b.y - m, b.w + 2 * m, b.h + 2 * m}, view)) continue;
        recs.push_back({s->order, s->Serial(), s, b, pose.rotation, s->flipX != (pose.scale.x < 0), groupOf(o),
                        Pending::DrawRec::Kind::Sprite});
    }
    scene.ForEachObjectOfType<LineRenderer>([&](const LineRenderer* l) {
        if (!l->enabled) return;
        recs.push_back({l->order, l->Serial(), l, {}, 0, false, groupOf(l->gameObject()), Pending::DrawRec::Kind::Line});
    });
    scene.ForEachObjectOfType<Canvas>([&](const Canvas* c) {
        if (!c->enabled || c->mode != Canvas::Mode::World) return;
        recs.push_back({c->sortOrder, c->Serial(), c, {}, 0, false, 0, Pending::DrawRec::Kind::Canvas});
    });

    // 2. Loose items and group blocks sort together; each block's items among themselves.
    const size_t nGroups = p.groups.size();
    auto& start = p.groupStart;  // start[g]: where group g's records begin in `order`
    start.assign(nGroups + 1, 0);
    for (auto& r : recs)
        if (r.group) ++start[r.group];
    for (size_t g = 1; g <= nGroups; ++g) start[g] += start[g - 1];
    auto& order = p.drawOrder;
    order.resize(start[nGroups]);
    auto& tops = p.drawTops;
    tops.clear();
    auto& cursor = p.groupCursor;
    cursor.assign(start.begin(), start.end());
    for (uint32_t i = 0; i < recs.size(); ++i) {  // grouped records into their group's range
        const auto& r = recs[i];
        if (r.group)
            order[cursor[r.group - 1]++] = i;
        else
            tops.push_back({r.order, r.serial, i, 1, false});
    }
    auto byRec = [&](uint32_t a, uint32_t b) {
        const auto &ra = recs[a], &rb = recs[b];
        return ra.order != rb.order ? ra.order < rb.order : ra.serial < rb.serial;
    };
    for (size_t g = 0; g < nGroups; ++g) {
        auto first = order.begin() + start[g], last = order.begin() + start[g + 1];
        if (!std::is_sorted(first, last, byRec)) std::sort(first, last, byRec);
        tops.push_back({p.groups[g]->order, p.groups[g]->Serial(), start[g], start[g + 1] - start[g], true});
    }
    auto byTop = [](const Pending::DrawTop& a, const Pending::DrawTop& b) {
        return a.order != b.order ? a.order < b.order : a.serial < b.serial;
    };
    if (!std::is_sorted(tops.begin(), tops.end(), byTop)) {
        // Serials are unique, so the sorted order is fully decided by the keys: when they come in
        // as last frame's did (nothing entered or left the view, no order changed), last frame's
        // permutation sorts them again without comparing.
        auto& keys = p.topKeys;
        auto& perm = p.topPermutation;
        bool same = keys.size() == tops.size();
        for (size_t i = 0; same && i < tops.size(); ++i)
            same = keys[i].first == tops[i].order && keys[i].second == tops[i].serial;
        if (!same) {
            keys.resize(tops.size());
            for (size_t i = 0; i < tops.size(); ++i) keys[i] = {tops[i].order, tops[i].serial};
            perm.resize(tops.size());
            for (uint32_t i = 0; i < perm.size(); ++i) perm[i] = i;
            std::sort(perm.begin(), perm.end(), [&](uint32_t a, uint32_t b) { return byTop(tops[a], tops[b]); });
        }
        auto& sorted = p.topScratch;
        sorted.resize(tops.size());
        for (size_t k = 0; k < perm.size(); ++k) sorted[k] = tops[perm[k]];
        tops.swap(sorted);
    }

    // 3. Items, back to front (bars first show their current value in their fill image).
    RefreshBarFills();
    Emitter out{list.items};
    auto emit = [&](const Pending::DrawRec& r) {
        if (r.kind == Pending::DrawRec::Kind::Sprite) {
            auto* s = static_cast<const Sprite*>(r.source);
            DrawItem& d = out.Raw();  // every field below (the hot path: thousands of rig parts)
            d.kind = DrawItem::Kind::Sprite;
            d.screenSpace = false;
            d.end = {};
            d.tileLength = 0;
            d.fontSize = 0;
            d.align = 0;
            d.bold = false;
            d.clip = {};
            d.asset = s->sprite;
            d.pos = {r.bounds.x, r.bounds.y};
            d.size = {r.bounds.w, r.bounds.h};
            d.rotation = r.rotation;
            d.pivot = s->pivot;
            d.color = s->color;
            d.emission = s->emission;
            d.look = s->look;
            d.textureOffset = s->textureOffset;
            d.flipX = r.flip;
            d.objectId = s->gameObject().Id();
            d.order = s->order;
            const SortingGroup* g = r.group ? p.groups[r.group - 1] : nullptr;
            d.pictureOf = g && g->onePicture ? g->gameObject().Id() : 0;
            d.pictureOrigin = g && g->onePicture ? g->drawOrigin_ : Vec2{};
            d.pictureState = g && g->onePicture ? g->drawState_ : 0;
        } else if (r.kind == Pending::DrawRec::Kind::Line) {
            auto* l = static_cast<const LineRenderer*>(r.source);
            DrawItem& d = out.Next();
            d.kind = DrawItem::Kind::Line;
            d.asset = l->texture;
            d.pos = l->start.xy();
            d.end = l->end.xy();
            d.size = {l->width, 0};
            d.color = l->color;
            d.textureOffset = l->textureOffset;
            d.tileLength = l->tileLength;
            d.objectId = l->gameObject().Id();
            d.order = l->order;
        } else {
            auto* cv = static_cast<const Canvas*>(r.source);
            auto& placed = p.drawPlaced;
            placed.clear();
            UISystem::PlacedElementsOf(*cv, placed, stamp);
            for (const auto& e : placed) ElementItems(*e.element, e.rect, true, e.scale, cv->sortOrder, out);
        }
    };
    for (const auto& t : tops) {
        if (!t.group) {
            emit(recs[t.first]);
            continue;
        }
        for (uint32_t k = t.first; k < t.first + t.count; ++k) emit(recs[order[k]]);
    }

    auto& elements = p.drawPlaced;
    UISystem(scene).PlacedScreenElements(elements);
    for (const auto& e : elements) ElementItems(*e.element, e.rect, false, e.scale, e.canvas->sortOrder, out);
    out.Finish();
}

}  // namespace platform
