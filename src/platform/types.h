/*
 * Defines plain vectors, a colour and a rectangle that are copied by value and own nothing. Most
 * operations are constexpr and work channel by channel, without range checks.
 */
#pragma once
// Small value types shared by the engine layer and the game.
#include <cmath>
#include <cstdint>

namespace platform {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    // Compares floats exactly, so results of different calculations may differ by rounding.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    // Enough for comparing distances, and it avoids the square root: (3, 4) gives 25, where Length
    // gives 5.
    constexpr float SqrLength() const { return x * x + y * y; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 converts to a Vec3 at z 0 wherever one is expected.
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
};

// Linear RGBA, each channel 0..1.
struct Color {
    // A default Color is opaque white, not transparent black.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    // "#rrggbb" or "#rrggbbaa"; returns White for malformed input and sets *ok=false.
    static Color FromHex(const char* hex, bool* ok = nullptr);
};

// Axis-aligned rectangle: min corner and size.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    // Both edges count as inside, so two rectangles that touch share the points of their common
    // edge. A negative width or height contains nothing, which is why callers need a normalised
    // rectangle.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr Vec2 Center() const { return {x + w / 2, y + h / 2}; }
};

}  // namespace platform
