/*
 * Reads the unit rigs from a JSON manifest and builds figures from them, either as nested world
 * sprites or as flat images on a screen canvas. ManifestReader checks each rule the builder
 * depends on, above all that a parent is listed before its children, and reports a broken one
 * through Fail. BuildUnitFigure then walks the parts once, in manifest order. In both spaces the
 * Sprite component holds a part's picture, order and colour; on a screen canvas UnitFigure copies
 * them to the Image that is drawn, the picture and order in Sync and the colour in Paint.
 */
#include "tech/unit_figure.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/json_reader.h"
#include "platform/ui.h"

namespace tech {

using nlohmann::json;
using platform::GameObject;
using platform::Vec2;

// The pointer leads into the parts vector, so it is valid only while the rig lives and its parts
// are not changed.
const RigPart* Rig::Find(std::string_view name) const {
    for (const RigPart& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

// Parts without a category never match, not even when the category asked for is empty. The reader
// allows one selector per category, so the first match is the only one in a rig it has read.
const RigPart* Rig::Selector(std::string_view category) const {
    for (const RigPart& p : parts)
        if (!p.category.empty() && p.category == category) return &p;
    return nullptr;
}

const Rig* RigManifest::ForType(int type) const {
    for (const Rig& r : rigs)
        if (r.type == type) return &r;
    return nullptr;
}

namespace {

constexpr int kRigTypes = 4;

// Turns the manifest text into rigs. Each check passes along a growing description of the place,
// so a message names the rig, the part and the field at fault.
class ManifestReader : public platform::JsonReader<RigError> {
public:
    ManifestReader(const std::string& file, const std::string& artDir) : JsonReader(file, file), artDir_(artDir) {}

    // An empty place adds no space before the text. Fail does not return, and the code after each
    // check relies on that.
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        JsonReader::Fail(where + (where.empty() ? "" : " ") + what);
    }

    // A string, perhaps empty.
    std::string AnyString(const json& v, const std::string& where) const {
        if (!v.is_string()) Fail(where, "must be a string");
        return v.get<std::string>();
    }

    int IntWithin(const json& v, const std::string& where, int lo, int hi) const {
        if (!v.is_number_integer()) Fail(where, "must be a whole number");
        // Unsigned values are capped at 2^40 before the cast, since one above the signed range
        // could turn negative and slip past the limits. The cap lies far above any int, so such a
        // value still fails the range check.
        long long n = v.is_number_unsigned() ? static_cast<long long>(std::min<std::uint64_t>(v.get<std::uint64_t>(), 1ull << 40))
                                             : v.get<long long>();
        if (n < lo || n > hi) Fail(where, "must be " + std::to_string(lo) + ".." + std::to_string(hi));
        return static_cast<int>(n);
    }

    Vec2 Pair(const json& v, const std::string& where, double lo, double hi) const {
        if (!v.is_array() || v.size() != 2) Fail(where, "must be a pair of numbers");
        return {Number(v[0], where, lo, hi), Number(v[1], where, lo, hi)};
    }

    // An art name below the art folder: plain path pieces, never leaving the folder.
    std::string Art(const json& v, const std::string& where) const {
        std::string s = AnyString(v, where);
        bool ok = !s.empty() && s.front() != '/' && s.back() != '/' && s.find("//") == std::string::npos;
        // The cast to unsigned char is needed because isalnum is undefined for negative char
        // values, which bytes outside ASCII can have.
        for (char c : s) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/' || c == '.');
        // Checks the name piece by piece between slashes. For "units/../body" the first piece ends
        // at index 5, the second starts at 6 and is "..", so ok turns false and the loop stops.
        // Names such as "a..b" pass, as only whole pieces are compared.
        for (size_t at = 0; ok && at < s.size();) {
            size_t slash = s.find('/', at);
            std::string piece = s.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
            ok = piece != "." && piece != "..";
            at = slash == std::string::npos ? s.size() : slash + 1;
        }
        if (!ok) Fail(where, "is not an art name: '" + s + "'");
        // The file is looked up only when an art folder was given, so a manifest can be parsed
        // without the art at hand.
        if (!artDir_.empty() && !std::filesystem::is_regular_file(artDir_ + "/" + s + ".svg"))
            Fail(where, "names missing art '" + s + "'");
        return s;
    }

    RigPart Part(const json& v, const std::string& where) const {
        Object(v, where);
        OnlyKeys(v, where,
                 {"name", "parent", "offset", "pivot", "size", "order", "sprite", "category", "label", "labels", "ownerColour"});
        RigPart p;
        p.name = AnyString(Member(v, where, "name"), where + " name");
        // Part names must not be empty, because an empty string stands for "no parent", "no
        // shield" and "no mantle" elsewhere in a rig.
        if (p.name.empty()) Fail(where, "has an empty name");
        std::string at = where + " '" + p.name + "'";
        p.parent = AnyString(Member(v, at, "parent"), at + " parent");
        p.offset = Pair(Member(v, at, "offset"), at + " offset", -100, 100);
        p.pivot = Pair(Member(v, at, "pivot"), at + " pivot", 0, 1);
        p.size = Pair(Member(v, at, "size"), at + " size", 0, 100);
        // The range given to Pair starts at 0, so a zero size needs this check of its own.
        if (p.size.x <= 0 || p.size.y <= 0) Fail(at + " size", "must be above 0");
        p.order = IntWithin(Member(v, at, "order"), at + " order", 0, 1000);
        p.sprite = Art(Member(v, at, "sprite"), at + " sprite");
        if (v.contains("ownerColour")) {
            if (!v["ownerColour"].is_boolean()) Fail(at + " ownerColour", "must be true or false");
            p.ownerColour = v["ownerColour"].get<bool>();
        }
        bool hasCategory = v.contains("category");
        // The three selector fields come all together or not at all; a part with only some of them
        // is refused.
        if (hasCategory != v.contains("labels") || hasCategory != v.contains("label"))
            Fail(at, "needs 'category', 'label' and 'labels' together");
        if (hasCategory) {
            p.category = AnyString(v["category"], at + " category");
            if (p.category.empty()) Fail(at, "has an empty category");
            p.label = AnyString(v["label"], at + " label");
            const json& labels = Object(v["labels"], at + " labels");
            if (labels.empty()) Fail(at + " labels", "are empty");
            for (auto it = labels.begin(); it != labels.end(); ++it) {
                if (it.key().empty()) Fail(at + " labels", "have an empty label");
                p.labels[it.key()] = Art(it.value(), at + " label '" + it.key() + "'");
            }
            auto shown = p.labels.find(p.label);
            if (shown == p.labels.end()) Fail(at, "starts with label '" + p.label + "' that it does not have");
            // The figure first shows p.sprite while its resolver starts with p.label, so the two
            // must name the same picture or the part would change its look without anyone choosing
            // a variant.
            if (shown->second != p.sprite) Fail(at, "sprite is not the art of its label '" + p.label + "'");
        }
        return p;
    }

    // Reads the parts in order and checks each against those before it. The shield and mantle come
    // after the parts because they are looked up by part name; when absent, their names stay empty
    // and match no part.
    Rig ReadRig(const json& v, const std::string& where) const {
        Object(v, where);
        OnlyKeys(v, where, {"type", "rig", "height", "parts", "shield", "mantle"});
        Rig r;
        r.type = IntWithin(Member(v, where, "type"), where + " type", 0, kRigTypes - 1);
        std::string at = where + " (type " + std::to_string(r.type) + ")";
        r.rig = AnyString(Member(v, at, "rig"), at + " rig");
        r.height = Number(Member(v, at, "height"), at + " height", 0, 100);
        if (r.height <= 0) Fail(at + " height", "must be above 0");
        const json& parts = Array(Member(v, at, "parts"), at + " parts");
        if (parts.empty()) Fail(at, "has no parts");
        std::set<std::string> names, categories;
        for (size_t i = 0; i < parts.size(); ++i) {
            RigPart p = Part(parts[i], at + " part " + std::to_string(i));
            std::string pat = at + " part '" + p.name + "'";
            if (names.count(p.name)) Fail(pat, "is named twice");
            if (i == 0 && !p.parent.empty()) Fail(pat, "is the first part and must be the root (parent \"\")");
            if (i > 0 && p.parent.empty()) Fail(pat, "is a second root");
            // Parents come first: this also rules out cycles.
            if (i > 0 && !names.count(p.parent)) Fail(pat, "names parent '" + p.parent + "' that is not an earlier part");
            names.insert(p.name);
            // insert reports false for a category already seen. Uniqueness matters because the
            // sprite library is keyed by category and label across the whole rig.
            if (!p.category.empty() && !categories.insert(p.category).second)
                Fail(pat, "repeats category '" + p.category + "' (one selector per category)");
            r.parts.push_back(std::move(p));
        }
        if (v.contains("shield")) {
            const json& s = Object(v["shield"], at + " shield");
            OnlyKeys(s, at + " shield", {"part", "sprites"});
            r.shieldPart = AnyString(Member(s, at + " shield", "part"), at + " shield part");
            const RigPart* part = r.Find(r.shieldPart);
            if (!part) Fail(at + " shield", "names unknown part '" + r.shieldPart + "'");
            // The shield's picture is set by ShieldScrpt on the part's Sprite, so a selector on
            // the same part would compete for it.
            if (!part->category.empty()) Fail(at + " shield", "part '" + r.shieldPart + "' must not be a selector");
            const json& list = Array(Member(s, at + " shield", "sprites"), at + " shield sprites");
            if (list.empty()) Fail(at + " shield sprites", "are empty");
            for (size_t i = 0; i < list.size(); ++i)
                r.shieldSprites.push_back(Art(list[i], at + " shield sprite " + std::to_string(i)));
        }
        if (v.contains("mantle")) {
            r.mantle = AnyString(v["mantle"], at + " mantle");
            if (!r.Find(r.mantle)) Fail(at + " mantle", "names unknown part '" + r.mantle + "'");
        }
        return r;
    }

    RigManifest Read(const std::string& text) const {
        const json doc = ParseText(text);
        Object(doc, "the file");
        OnlyKeys(doc, "the file", {"rigs"});
        const json& rigs = Array(Member(doc, "the file", "rigs"), "rigs");
        RigManifest m;
        // Each rig is stored at the position of its unit type, whatever its place in the file: a
        // file listing types 2, 0, 3, 1 still ends up as 0, 1, 2, 3.
        m.rigs.resize(kRigTypes);
        std::vector<bool> seen(kRigTypes, false);
        for (size_t i = 0; i < rigs.size(); ++i) {
            Rig r = ReadRig(rigs[i], "rig " + std::to_string(i));
            // ReadRig has already limited the type to 0..3, so it can index seen and m.rigs
            // directly.
            if (seen[r.type]) Fail("rig " + std::to_string(i), "repeats unit type " + std::to_string(r.type));
            seen[r.type] = true;
            m.rigs[r.type] = std::move(r);
        }
        for (int t = 0; t < kRigTypes; ++t)
            if (!seen[t]) Fail("", "has no rig for unit type " + std::to_string(t));
        return m;
    }

private:
    std::string file_;
    std::string artDir_;
};

// A path that ends in a slash has no file name part; the whole path is used then, so messages
// never start with nothing.
std::string FileName(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

}  // namespace

RigManifest ParseRigManifest(const std::string& text, const std::string& file, const std::string& artDir) {
    return ManifestReader(file, artDir).Read(text);
}

// The text is read under the full path, while errors in its content carry only the file's name.
RigManifest LoadRigManifest(const std::string& path, const std::string& artDir) {
    return ParseRigManifest(platform::JsonReader<RigError>(path).ReadText(), FileName(path), artDir);
}

// ---------------------------------------------------------------- figures

void ShieldScrpt::SetSprite(int inx) {
    // An index outside the list is ignored and the picture shown so far stays. With an empty list
    // each index is refused.
    if (inx < 0 || inx >= static_cast<int>(SpriteList.size())) return;
    _current = inx;
    // Only the Sprite is changed; on a screen canvas the Image follows at the figure's next Sync.
    if (auto* s = gameObject().GetComponent<platform::Sprite>()) s->sprite = SpriteList[inx];
}

GameObject* UnitFigure::Part(std::string_view name) const {
    for (const Built& b : parts)
        if (b.name == name) return b.object;
    return nullptr;
}

// Returns the order within the figure, as the manifest gives it: in the world, a sprite order of
// 107 with a base of 100 gives 7. Manifest orders start at 0, so -1 for an unknown name cannot be
// mistaken for one of them.
int UnitFigure::PartOrder(std::string_view name) const {
    for (const Built& b : parts)
        if (b.name == name) return b.sprite->order - (space == FigureSpace::World ? baseOrder : 0);
    return -1;
}

// Takes an order within the figure, the counterpart of PartOrder. On a screen canvas the new order
// shows only after the next Sync has restacked the parts.
void UnitFigure::SetOrder(platform::Sprite& sprite, int order) {
    sprite.order = order + (space == FigureSpace::World ? baseOrder : 0);
}

// Carries selector, shield and order changes over to the images. World figures return at once,
// since their sprites are drawn directly.
void UnitFigure::Sync() {
    if (space != FigureSpace::Screen) return;
    for (Built& b : parts)
        if (b.image) b.image->sprite = b.sprite->sprite;
    std::vector<int> orders;
    for (const Built& b : parts) orders.push_back(b.sprite->order);
    // Reparenting is done only when an order has changed, as this runs every frame. The first call
    // finds _stacked empty and therefore does stack the parts.
    if (orders == _stacked) return;
    _stacked = orders;
    // A screen canvas draws in hierarchy order: re-append the parts lowest order first.
    std::vector<size_t> idx(parts.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    // The sort is stable, so parts of equal order keep their manifest order: orders 5, 2, 5 are
    // drawn as parts 1, 0, 2.
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return orders[a] < orders[b]; });
    for (size_t i : idx) {
        // Detaching first makes the second call append the part as the last child; after the loop
        // the part with the highest order is last and is drawn on top.
        parts[i].object->SetParent(nullptr, false);
        parts[i].object->SetParent(&gameObject(), false);
    }
}

void UnitFigure::Update(float) {
    // The colour source is optional. When set it is asked each frame, but the parts are repainted
    // only if the answer differs from the colour last painted.
    if (OwnerColourSource) {
        const platform::Color c = OwnerColourSource();
        if (!(c == _owner)) Paint(c);
    }
    Sync();
}

// Parts flagged ownerColour start from the owner's colour and the others from white, then both are
// multiplied by the shade. An owner red of 0.8 with a shade of 0.5 gives 0.4. Alpha is kept from
// the sprite, so a fade set elsewhere survives a repaint.
void UnitFigure::Paint(platform::Color owner, platform::Color shade) {
    _owner = owner;
    for (Built& b : parts) {
        const platform::Color base = b.ownerColour ? owner : platform::Color::White();
        const platform::Color c{base.r * shade.r, base.g * shade.g, base.b * shade.b, b.sprite->color.a};
        b.sprite->color = c;
        if (b.image) b.image->color = c;
    }
}

// Builds the figure under parent and returns its component, which the scene object owns. The rig
// must list parents before children, as ManifestReader ensures, because both the joints and the
// holder objects are looked up by parent name on the way.
UnitFigure& BuildUnitFigure(GameObject& parent, const Rig& rig, const FigureOptions& options) {
    platform::Scene& scene = parent.scene();
    GameObject& root = scene.CreateObject("Figure_" + rig.rig, &parent);
    const bool screen = options.space == FigureSpace::Screen;

    // Joints relative to the foot point, figure scale 1.
    std::map<std::string, Vec2> joint;
    float reach = 0;
    for (const RigPart& p : rig.parts) {
        // Offsets add up along the parents: a root at (0, 1) and a child offset of (0.2, 0.5) put
        // the child's joint at (0.2, 1.5).
        Vec2 base = p.parent.empty() ? Vec2{0, 0} : joint[p.parent];
        Vec2 j{base.x + p.offset.x, base.y + p.offset.y};
        joint[p.name] = j;
        // A part 1 wide with pivot 0.5 and its joint at x = 0.2 spans -0.3 to 0.7, so it needs a
        // reach of 0.7. The canvas rectangle is twice the reach wide, which keeps the foot point
        // in its centre.
        float left = j.x - p.pivot.x * p.size.x, right = left + p.size.x;
        reach = std::max({reach, std::fabs(left), std::fabs(right)});
    }

    if (screen) {
        auto& rect = root.AddComponent<platform::UIElement>();
        rect.sizeDelta = {2 * reach * options.pixelsPerUnit, rig.height * options.pixelsPerUnit};
    } else {
        root.localScale = {options.scale, options.scale, 1};
        // One block in the world's drawing: the parts of two overlapping units never interleave.
        root.AddComponent<platform::SortingGroup>().order = options.baseOrder;
    }
    // The library first: selectors look it up among their ancestors when they wake.
    auto& library = root.AddComponent<platform::SpriteLibrary>();
    for (const RigPart& p : rig.parts)
        for (const auto& [label, art] : p.labels) library.entries[{p.category, label}] = art;

    auto& figure = root.AddComponent<UnitFigure>();
    figure.IndexWarrior = rig.type;
    figure.space = options.space;
    // Canvas figures are stacked among their own siblings, so a world base order has no meaning
    // for them and is dropped.
    figure.baseOrder = screen ? 0 : options.baseOrder;

    std::map<std::string, GameObject*> objects;
    for (const RigPart& p : rig.parts) {
        // World parts hang under their parent part and move with it. Canvas parts are all direct
        // children of the root, because Sync has to order them freely among each other.
        GameObject* holder = screen || p.parent.empty() ? &root : objects[p.parent];
        GameObject& o = scene.CreateObject(p.name, holder);
        objects[p.name] = &o;
        UnitFigure::Built built;
        built.name = p.name;
        built.object = &o;
        auto& sprite = o.AddComponent<platform::Sprite>();
        sprite.sprite = p.sprite;
        sprite.size = p.size;
        sprite.pivot = p.pivot;
        sprite.order = figure.baseOrder + p.order;
        built.sprite = &sprite;
        built.ownerColour = p.ownerColour;
        if (screen) {
            // The sprite only carries the picture for the selector; the image draws it.
            sprite.enabled = false;
            auto& img = o.AddComponent<platform::Image>();
            const float ppu = options.pixelsPerUnit;
            const Vec2 j = joint[p.name];
            // The foot point is the bottom centre of the root rectangle. Canvas y runs down while
            // rig y runs up, hence the flipped pivot and the negated y: a joint 1.5 units up at 90
            // px per unit is placed at -135.
            img.anchorMin = img.anchorMax = {0.5f, 1};
            img.pivot = {p.pivot.x, 1 - p.pivot.y};
            img.anchoredPosition = {j.x * ppu, -j.y * ppu};
            img.sizeDelta = {p.size.x * ppu, p.size.y * ppu};
            img.sprite = p.sprite;
            built.image = &img;
        } else {
            // The parent object already carries the earlier offsets, so only the part's own offset
            // is set; using the summed joint here would count them twice.
            o.localPosition = {p.offset.x, p.offset.y, 0};
        }
        if (!p.category.empty()) {
            auto& resolver = o.AddComponent<platform::SpriteResolver>();
            resolver.library = &library;
            resolver.category = p.category;
            resolver.label = p.label;
            figure.SpritesReslover.push_back(&resolver);
        }
        // A rig without a shield has an empty shieldPart, which equals no part name, so Shield
        // keeps its initial value.
        if (p.name == rig.shieldPart) {
            auto& shield = o.AddComponent<ShieldScrpt>();
            shield.SpriteList = rig.shieldSprites;
            figure.Shield = &o;
        }
        if (p.name == rig.mantle) figure.Mantle = &o;
        figure.parts.push_back(built);
    }
    // Stacks the canvas parts right away, so the first frame is already drawn in the right order.
    figure.Sync();
    return figure;
}

}  // namespace tech
