// The frame's draw list: the world back to front, then the screen canvases.
#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace platform {

namespace {
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

// Items of one user-interface element; `world` turns the rect's top-left into bottom-left.
void ElementItems(const UIElement& e, bool world, float scale, std::vector<DrawItem>& out) {
    Rect r = e.ScreenRect();
    Vec2 corner{r.x, r.y};
    auto base = [&](DrawItem::Kind k) {
        DrawItem d;
        d.kind = k;
        d.screenSpace = !world;
        d.pos = corner;
        d.size = {r.w, r.h};
        d.pivot = {0, 0};
        return d;
    };
    if (auto* l = dynamic_cast<const Label*>(&e)) {
        if (l->text.empty()) return;
        DrawItem d = base(DrawItem::Kind::Text);
        d.asset = l->text;
        d.color = l->color;
        d.fontSize = l->fontSize * scale;
        d.align = l->align;
        d.bold = l->bold;
        out.push_back(std::move(d));
    } else if (auto* im = dynamic_cast<const Image*>(&e)) {
        DrawItem d = base(im->sprite.empty() ? DrawItem::Kind::Rect : DrawItem::Kind::Sprite);
        d.asset = im->sprite;
        d.color = im->color;
        out.push_back(std::move(d));
    } else if (auto* s = dynamic_cast<const Slider*>(&e)) {
        DrawItem track = base(DrawItem::Kind::Rect);
        track.color = s->trackColor;
        out.push_back(track);
        DrawItem fill = base(DrawItem::Kind::Rect);
        fill.size.x = r.w * s->Normalized();
        fill.color = s->fillColor;
        if (fill.size.x > 0) out.push_back(fill);
    }
}
}  // namespace

DrawList Engine::BuildDrawList() const {
    DrawList list;
    const Scene& scene = *scene_;
    Camera* cam = MainCamera();
    Rect view{};
    if (cam) {
        list.clear = cam->background;
        list.cameraCenter = cam->gameObject().Position().xy();
        list.cameraOrthoSize = cam->orthoSize;
        view = cam->ViewRect();
    }

    struct Keyed {
        int order;
        size_t index;
        DrawItem item;
    };
    std::vector<Keyed> world;
    auto all = scene.AllComponents(false);
    for (size_t i = 0; i < all.size(); ++i) {
        Component* c = all[i];
        if (!c->enabled) continue;
        if (auto* s = dynamic_cast<Sprite*>(c)) {
            if (s->sprite.empty()) continue;
            Rect b = s->WorldBounds();
            float m = std::max(b.w, b.h);  // margin: rotation may swing the corners out
            if (cam && !Overlaps({b.x - m, b.y - m, b.w + 2 * m, b.h + 2 * m}, view)) continue;
            DrawItem d;
            d.kind = DrawItem::Kind::Sprite;
            d.asset = s->sprite;
            d.pos = {b.x, b.y};
            d.size = {b.w, b.h};
            d.rotation = s->gameObject().WorldRotation();
            d.pivot = s->pivot;
            d.color = s->color;
            d.emission = s->emission;
            d.look = s->look;
            d.textureOffset = s->textureOffset;
            d.flipX = s->flipX != (s->gameObject().WorldScale().x < 0);
            world.push_back({s->order, i, std::move(d)});
        } else if (auto* l = dynamic_cast<LineRenderer*>(c)) {
            DrawItem d;
            d.kind = DrawItem::Kind::Line;
            d.asset = l->texture;
            d.pos = l->start.xy();
            d.end = l->end.xy();
            d.size = {l->width, 0};
            d.color = l->color;
            d.textureOffset = l->textureOffset;
            d.tileLength = l->tileLength;
            world.push_back({l->order, i, std::move(d)});
        } else if (auto* cv = dynamic_cast<Canvas*>(c); cv && cv->mode == Canvas::Mode::World) {
            std::vector<DrawItem> items;
            for (auto* e : UISystem::ElementsOf(*cv)) ElementItems(*e, true, e->CanvasScale(), items);
            for (auto& d : items) world.push_back({cv->sortOrder, i, std::move(d)});
        }
    }
    std::stable_sort(world.begin(), world.end(),
                     [](const Keyed& a, const Keyed& b) { return a.order != b.order ? a.order < b.order : a.index < b.index; });
    list.items.reserve(world.size());
    for (auto& k : world) list.items.push_back(std::move(k.item));

    for (auto* e : UISystem(scene).ScreenElements()) ElementItems(*e, false, e->CanvasScale(), list.items);
    return list;
}

}  // namespace platform
