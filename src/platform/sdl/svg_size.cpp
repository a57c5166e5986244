/*
 * Reads the root tag of an SVG text for its size, picks a raster size for a drawn size, divides
 * that raster into tiles and rewrites the root tag so one part of the picture rasterises alone.
 * The size from SvgIntrinsicSize feeds ChooseRaster, whose result goes to TilesFor; the grid then
 * tells which tiles a visible part touches. SvgViewport takes its part in intrinsic pixels, not
 * raster pixels, so a tile's box must be scaled back first. Every function works from its
 * arguments alone and keeps no state between calls.
 */
#include "platform/sdl/svg_size.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::sdl {

namespace {

// Where attribute `name` sits inside the tag text: the whole `name="value"` span and the value.
struct AttributeSpan {
    // Half-open, `end` being one past the closing quote: in `<svg width="10"` the span is 5 to 15,
    // so `end - begin` is the length to erase.
    size_t begin = 0, end = 0;  // name .. closing quote, inclusive of it
    std::string value;
};
std::optional<AttributeSpan> FindAttribute(std::string_view tag, std::string_view name) {
    size_t pos = 0;
    // A hit inside a longer name is passed over: for "width", `stroke-width` fails because a '-'
    // comes before it, and the search resumes behind it.
    while ((pos = tag.find(name, pos)) != std::string_view::npos) {
        // Must be a whole attribute name: preceded by whitespace, followed by '='.
        bool startOk = pos > 0 && std::isspace(static_cast<unsigned char>(tag[pos - 1]));
        size_t p = pos + name.size();
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (startOk && p < tag.size() && tag[p] == '=') {
            ++p;
            while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
            if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
                size_t end = tag.find(tag[p], p + 1);
                if (end == std::string_view::npos) return std::nullopt;
                return AttributeSpan{pos, end + 1, std::string(tag.substr(p + 1, end - p - 1))};
            }
            return std::nullopt;
        }
        pos += name.size();
    }
    return std::nullopt;
}

// Value of attribute `name` inside the tag text, or empty.
std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
    auto a = FindAttribute(tag, name);
    if (!a) return std::nullopt;
    return a->value;
}

// The root tag "<svg ...": from its '<' up to (not including) its '>'; npos when there is none.
std::pair<size_t, size_t> RootTag(std::string_view svg) {
    constexpr auto none = std::make_pair(std::string_view::npos, std::string_view::npos);
    // The root tag: the first "<svg" that is not inside a comment.
    size_t pos = 0;
    // Each pass skips one comment that starts before the next "<svg", so a tag quoted in a leading
    // comment is not taken for the root. An unclosed comment ends the search.
    for (;;) {
        size_t tag = svg.find("<svg", pos);
        size_t comment = svg.find("<!--", pos);
        if (tag == std::string_view::npos) return none;
        if (comment != std::string_view::npos && comment < tag) {
            size_t end = svg.find("-->", comment + 4);
            if (end == std::string_view::npos) return none;
            pos = end + 3;
            continue;
        }
        pos = tag;
        break;
    }
    size_t close = svg.find('>', pos);
    if (close == std::string_view::npos) return none;
    return {pos, close};
}

std::optional<std::array<float, 4>> ViewBox(std::string_view root) {
    auto vb = Attribute(root, "viewBox");
    if (!vb) return std::nullopt;
    std::string s = *vb;
    // strtof skips spaces but stops at a comma, so "0,0,24,24" must become "0 0 24 24" to yield
    // four numbers.
    std::replace(s.begin(), s.end(), ',', ' ');
    std::array<float, 4> v{};
    const char* p = s.c_str();
    for (int n = 0; n < 4; ++n) {
        char* end = nullptr;
        v[static_cast<size_t>(n)] = std::strtof(p, &end);
        if (end == p || !std::isfinite(v[static_cast<size_t>(n)])) return std::nullopt;
        p = end;
    }
    // Callers divide by these two sides, so a zero or negative one counts as no viewBox.
    if (!(v[2] > 0 && v[3] > 0)) return std::nullopt;
    return v;
}

// A length in pixels; empty for percentages and garbage.
std::optional<float> Length(const std::string& s) {
    // strtof leaves the unit behind the number: "72pt" gives 72 and "pt", hence 96 pixels. "100%"
    // and "10em" leave units not known here and give empty, which lets the viewBox decide.
    const char* begin = s.c_str();
    char* end = nullptr;
    float v = std::strtof(begin, &end);
    if (end == begin || !std::isfinite(v) || v <= 0) return std::nullopt;
    std::string unit(end);
    unit.erase(std::remove_if(unit.begin(), unit.end(), [](unsigned char c) { return std::isspace(c); }),
               unit.end());
    if (unit.empty() || unit == "px") return v;
    if (unit == "pt") return v * 96.0f / 72.0f;
    if (unit == "pc") return v * 16.0f;
    if (unit == "mm") return v * 96.0f / 25.4f;
    if (unit == "cm") return v * 96.0f / 2.54f;
    if (unit == "in") return v * 96.0f;
    return std::nullopt;
}

}  // namespace

// Usable width and height win over the viewBox. With only width 48 and a viewBox of 24 x 12, the
// height becomes 48 * 12 / 24 = 24; one side without a viewBox gives empty.
std::optional<Vec2> SvgIntrinsicSize(std::string_view svg) {
    auto [pos, close] = RootTag(svg);
    if (pos == std::string_view::npos) return std::nullopt;
    std::string_view root = svg.substr(pos, close - pos);

    std::optional<float> w, h;
    if (auto a = Attribute(root, "width")) w = Length(*a);
    if (auto a = Attribute(root, "height")) h = Length(*a);
    std::optional<Vec2> box;
    if (auto v = ViewBox(root)) box = Vec2{(*v)[2], (*v)[3]};
    if (w && h) return Vec2{*w, *h};
    if (box) {
        // One given side fixes the scale of the other through the viewBox's aspect.
        if (w) return Vec2{*w, *w * box->y / box->x};
        if (h) return Vec2{*h * box->x / box->y, *h};
        return box;
    }
    return std::nullopt;
}

int SizeBucket(float scale) {
    if (!(scale > 0) || !std::isfinite(scale)) return kMinBucket;
    // Rounds up so the raster is not smaller than drawn: scale 2 is 3.11 steps, so bucket 4, whose
    // scale is 2.44. Past kMaxBucket the clamp wins and the raster is stretched.
    int b = static_cast<int>(std::ceil(std::log(scale) / std::log(kBucketStep) - 1e-3));
    return std::clamp(b, kMinBucket, kMaxBucket);
}

float BucketScale(int bucket) { return std::pow(kBucketStep, static_cast<float>(bucket)); }

// Costs are even upwards and odd downwards, so two different buckets never tie. For want 5, bucket
// 4 costs 3 and bucket 7 costs 4, so the nearer, smaller one wins; between 4 and 6, 6 wins with 2.
int NearestBucket(const std::vector<int>& cached, int want) {
    int best = want, bestDistance = 1 << 30;
    for (int b : cached) {
        // One step up costs less than one step down: shrinking looks better than blowing up.
        int d = b >= want ? (b - want) * 2 : (want - b) * 2 + 1;
        if (d < bestDistance) bestDistance = d, best = b;
    }
    return best;
}

RasterChoice RasterForBucket(Vec2 intrinsic, int bucket, int maxSide) {
    RasterChoice c;
    c.bucket = bucket;
    float s = BucketScale(bucket);
    float iw = std::max(intrinsic.x, 1e-3f), ih = std::max(intrinsic.y, 1e-3f);
    float limit = static_cast<float>(std::max(maxSide, 1));
    // Art of 100 x 50 in bucket 4 would be 244 x 122; with maxSide 200, `over` is 1.22 and the
    // result 200 x 100. The bucket number stays as asked.
    float over = std::max(iw * s, ih * s) / limit;
    if (over > 1) s /= over;  // keep the aspect when the cap bites
    c.width = std::clamp(static_cast<int>(std::lround(iw * s)), 1, maxSide);
    c.height = std::clamp(static_cast<int>(std::lround(ih * s)), 1, maxSide);
    return c;
}

RasterChoice ChooseRaster(Vec2 intrinsic, Vec2 drawnPx, int maxSide) {
    float iw = std::max(intrinsic.x, 1e-3f), ih = std::max(intrinsic.y, 1e-3f);
    // The larger axis scale is used so neither side falls short; a negative drawn size counts by
    // its magnitude.
    float scale = std::max(std::abs(drawnPx.x) / iw, std::abs(drawnPx.y) / ih);
    int bucket = SizeBucket(scale);
    // Buckets beyond the side cap all give the same raster: fold them into one.
    while (bucket > kMinBucket) {
        // Art of 100 x 100 under a cap of 200, drawn at 1000, starts in bucket 11 and steps down
        // to 4, since bucket 3 gives 195. Without this, equal rasters would be cached under
        // different bucket keys.
        RasterChoice lower = RasterForBucket(intrinsic, bucket - 1, maxSide);
        RasterChoice here = RasterForBucket(intrinsic, bucket, maxSide);
        if (lower.width != here.width || lower.height != here.height) break;
        --bucket;
    }
    return RasterForBucket(intrinsic, bucket, maxSide);
}

}  // namespace platform::sdl

namespace platform::sdl {

TileGrid TilesFor(const RasterChoice& raster) {
    TileGrid g;
    g.width = std::max(raster.width, 1);
    g.height = std::max(raster.height, 1);
    // Division rounded up: 1200 x 500 pixels make 3 columns and 1 row.
    g.cols = (g.width + kTileSide - 1) / kTileSide;
    g.rows = (g.height + kTileSide - 1) / kTileSide;
    return g;
}

// `index` must lie in 0 to Count() - 1. In a 1200 x 500 raster, tile 2 starts at x 1024 and is 176
// wide.
TileGrid::Box TileGrid::Tile(int index) const {
    int c = index % cols, r = index / cols;
    Box b{c * kTileSide, r * kTileSide, 0, 0};
    b.w = std::min(kTileSide, width - b.x);
    b.h = std::min(kTileSide, height - b.y);
    return b;
}

void TileGrid::Overlapping(float x0, float y0, float x1, float y1, std::vector<int>& out) const {
    out.clear();
    auto range = [](float f0, float f1, int size, int count, int& first, int& last) {
        float a = std::clamp(std::min(f0, f1), 0.0f, 1.0f) * static_cast<float>(size);
        float b = std::clamp(std::max(f0, f1), 0.0f, 1.0f) * static_cast<float>(size);
        first = std::clamp(static_cast<int>(std::floor(a)) / kTileSide, 0, count - 1);
        // The end is exclusive, hence the -1: in a raster 1024 wide, a part ending at 0.5 ends at
        // pixel 512, and 511 / 512 keeps it in tile 0.
        last = std::clamp((static_cast<int>(std::ceil(b)) - 1) / kTileSide, first, count - 1);
        return b > a;
    };
    int c0, c1, r0, r1;
    // A part that is empty, or wholly outside the raster, clamps to equal ends and leaves `out`
    // empty.
    if (!range(x0, x1, width, cols, c0, c1) || !range(y0, y1, height, rows, r0, r1)) return;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) out.push_back(r * cols + c);
}

std::optional<std::string> SvgViewport(std::string_view svg, float x, float y, float w, float h, int outW, int outH) {
    auto size = SvgIntrinsicSize(svg);
    if (!size || !(w > 0) || !(h > 0) || outW < 1 || outH < 1) return std::nullopt;
    auto [pos, close] = RootTag(svg);
    std::string root(svg.substr(pos, close - pos));
    // User units per intrinsic pixel: the viewBox's, or one to one without it.
    std::array<float, 4> box = ViewBox(root).value_or(std::array<float, 4>{0, 0, size->x, size->y});
    // With a viewBox of 24 x 12 shown at 48 x 24, both are 0.5, so a part at x 16, 16 wide,
    // becomes viewBox x 8, width 8.
    float ux = box[2] / size->x, uy = box[3] / size->y;
    // The old attributes go before the new ones are inserted, since a repeated attribute makes the
    // XML malformed.
    for (const char* name : {"width", "height", "viewBox", "preserveAspectRatio"}) {
        while (auto a = FindAttribute(root, name)) root.erase(a->begin, a->end - a->begin);
    }
    char attrs[256];
    std::snprintf(attrs, sizeof attrs, " width=\"%d\" height=\"%d\" viewBox=\"%.9g %.9g %.9g %.9g\" preserveAspectRatio=\"none\"",
                  outW, outH, static_cast<double>(box[0] + x * ux), static_cast<double>(box[1] + y * uy),
                  static_cast<double>(w * ux), static_cast<double>(h * uy));
    root.insert(4, attrs);  // after "<svg"
    std::string out;
    out.reserve(svg.size() + 128);
    // The tail begins with the '>' that RootTag left out of the root, which closes the rewritten
    // tag.
    out.append(svg.substr(0, pos)).append(root).append(svg.substr(close));
    return out;
}

}  // namespace platform::sdl
