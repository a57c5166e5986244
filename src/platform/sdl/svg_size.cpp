#include "platform/sdl/svg_size.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace platform::sdl {

namespace {

// Value of attribute `name` inside the tag text, or empty.
std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
    size_t pos = 0;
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
                return std::string(tag.substr(p + 1, end - p - 1));
            }
            return std::nullopt;
        }
        pos += name.size();
    }
    return std::nullopt;
}

// A length in pixels; empty for percentages and garbage.
std::optional<float> Length(const std::string& s) {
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

std::optional<Vec2> SvgIntrinsicSize(std::string_view svg) {
    // The root tag: the first "<svg" that is not inside a comment.
    size_t pos = 0;
    for (;;) {
        size_t tag = svg.find("<svg", pos);
        size_t comment = svg.find("<!--", pos);
        if (tag == std::string_view::npos) return std::nullopt;
        if (comment != std::string_view::npos && comment < tag) {
            size_t end = svg.find("-->", comment + 4);
            if (end == std::string_view::npos) return std::nullopt;
            pos = end + 3;
            continue;
        }
        pos = tag;
        break;
    }
    size_t close = svg.find('>', pos);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view root = svg.substr(pos, close - pos);

    std::optional<float> w, h;
    if (auto a = Attribute(root, "width")) w = Length(*a);
    if (auto a = Attribute(root, "height")) h = Length(*a);
    std::optional<Vec2> box;
    if (auto vb = Attribute(root, "viewBox")) {
        std::string s = *vb;
        std::replace(s.begin(), s.end(), ',', ' ');
        float v[4];
        const char* p = s.c_str();
        int n = 0;
        for (; n < 4; ++n) {
            char* end = nullptr;
            v[n] = std::strtof(p, &end);
            if (end == p) break;
            p = end;
        }
        if (n == 4 && std::isfinite(v[2]) && std::isfinite(v[3]) && v[2] > 0 && v[3] > 0)
            box = Vec2{v[2], v[3]};
    }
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
    int b = static_cast<int>(std::ceil(std::log(scale) / std::log(kBucketStep) - 1e-3));
    return std::clamp(b, kMinBucket, kMaxBucket);
}

float BucketScale(int bucket) { return std::pow(kBucketStep, static_cast<float>(bucket)); }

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
    float over = std::max(iw * s, ih * s) / limit;
    if (over > 1) s /= over;  // keep the aspect when the cap bites
    c.width = std::clamp(static_cast<int>(std::lround(iw * s)), 1, maxSide);
    c.height = std::clamp(static_cast<int>(std::lround(ih * s)), 1, maxSide);
    return c;
}

RasterChoice ChooseRaster(Vec2 intrinsic, Vec2 drawnPx, int maxSide) {
    float iw = std::max(intrinsic.x, 1e-3f), ih = std::max(intrinsic.y, 1e-3f);
    float scale = std::max(std::abs(drawnPx.x) / iw, std::abs(drawnPx.y) / ih);
    int bucket = SizeBucket(scale);
    // Buckets beyond the side cap all give the same raster: fold them into one.
    while (bucket > kMinBucket) {
        RasterChoice lower = RasterForBucket(intrinsic, bucket - 1, maxSide);
        RasterChoice here = RasterForBucket(intrinsic, bucket, maxSide);
        if (lower.width != here.width || lower.height != here.height) break;
        --bucket;
    }
    return RasterForBucket(intrinsic, bucket, maxSide);
}

}  // namespace platform::sdl
