/*
 * Reads the campaign's JSON into plain structs and stops at the first thing that breaks a rule, so
 * the rest of the game can use the data without checking it again. A Reader opens one file and
 * reports errors under its name, and small helpers check geometry as values arrive. A map is read
 * in a fixed order: backdrop, provinces, rules between provinces, then armies, because each stage
 * looks things up in the ones before it. The code after a Fail call relies on it not returning.
 * The polygon test used for checking centres and armies is also what answers map lookups later.
 */
#include "campaign/map_data.h"

#include "platform/json_reader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace campaign {
namespace {

using nlohmann::json;
using platform::Color;
using platform::Rect;
using platform::Vec2;

// Everything read from one file goes through here so errors carry the file name.
class Reader : public platform::JsonReader<MapDataError> {
public:
    using JsonReader::JsonReader;

    // Takes exactly two numbers; the size check comes first because v[0] and v[1] are read without
    // any further test.
    Vec2 Point(const json& v, const std::string& where) const {
        if (!v.is_array() || v.size() != 2) Fail(where + " must be a pair [x, y]");
        return {Number(v[0], where + " x"), Number(v[1], where + " y")};
    }

    // Each pair of hex digits becomes one channel in [0, 1]. "#ff8000" fills channels 0 to 2 with
    // 1, 128/255 (about 0.50) and 0, and alpha keeps its preset 1; "#ff800080" runs the loop a
    // fourth time and sets alpha to about 0.50.
    Color HexColor(const json& v, const std::string& where) const {
        std::string s = String(v, where);
        // Accepting just 7 or 9 characters keeps s[0] valid, makes s[i + 1] in the loop stay
        // inside the string and limits c to the four slots of ch.
        if (s.size() != 7 && s.size() != 9) Fail(where + " must be \"#rrggbb\" or \"#rrggbbaa\"");
        if (s[0] != '#') Fail(where + " must start with '#'");
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) Fail(where + " has a bad hex digit in \"" + s + "\"");
            ch[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return {ch[0], ch[1], ch[2], ch[3]};
    }

private:
    // Gives 0 to 15 for a digit in either case and -1 for anything else, which HexColor turns into
    // an error.
    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Shoelace sum over the closed ring; the modulo joins the last point to the first. The sign
// depends on the winding, so callers that want a size must take the absolute value. For (0,0),
// (1,0), (1,1), (0,1) the terms are 0, 1, 1, 0, and the result is 2 / 2 = 1.
double SignedArea(const std::vector<Vec2>& poly) {
    double a = 0;
    for (size_t i = 0, n = poly.size(); i < n; ++i) {
        const Vec2& p = poly[i];
        const Vec2& q = poly[(i + 1) % n];
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return a / 2;
}

// Twice the signed area of the triangle o, a, b: its sign tells on which side of the line from o
// to a the point b lies, and zero means the three are in line. The coordinates are widened before
// subtracting so that products of close values keep their sign.
double Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

// Proper crossing of two segments (shared end points and touching do not count).
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    // Each segment must have its ends strictly on opposite sides of the other's line. A zero from
    // any of the four products fails the strict comparisons, which is how touching and collinear
    // overlap are left out.
    double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Compares each pair of edges that are not neighbours, so the cost grows with the square of the
// point count. Edge i runs from point i to i + 1; starting j at i + 2 skips the next edge and also
// guarantees that poly[i + 1] exists whenever the inner body runs.
bool SelfIntersects(const std::vector<Vec2>& poly) {
    size_t n = poly.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            // The last edge ends at point 0, where edge 0 begins.
            if (i == 0 && j == n - 1) continue;  // adjacent through the wrap
            if (SegmentsCross(poly[i], poly[i + 1], poly[j], poly[(j + 1) % n])) return true;
        }
    return false;
}

// The borders count as inside, and slack widens the rectangle by that much on all four sides.
bool RectContains(const Rect& r, Vec2 p, float slack) {
    return p.x >= r.x - slack && p.x <= r.x + r.w + slack && p.y >= r.y - slack && p.y <= r.y + r.h + slack;
}

std::string PointText(Vec2 p) {
    std::ostringstream ss;
    ss << "(" << p.x << ", " << p.y << ")";
    return ss.str();
}

// Reads and checks one province on its own; rules that involve other provinces wait until
// LoadMapData has them all.
ProvinceData ReadProvince(const Reader& r, const json& v, size_t i, int maxOwner) {
    std::string where = "province #" + std::to_string(i);
    r.Object(v, where);
    ProvinceData p;
    // The name is read before the key check so that this and later errors can name the province
    // instead of giving its position in the list.
    p.name = r.String(r.Member(v, where, "name"), where + " name");
    where = "province " + Quote(p.name);
    r.OnlyKeys(v, where, {"name", "sprite", "spriteRect", "polygon", "center", "income", "owner", "neighbours",
                          "bgNum", "hoverColor"});
    p.sprite = r.String(r.Member(v, where, "sprite"), where + " sprite");

    const json& rect = r.Member(v, where, "spriteRect");
    if (!rect.is_array() || rect.size() != 4) r.Fail(where + " spriteRect must be [x, y, w, h]");
    p.spriteRect = {r.Number(rect[0], where + " spriteRect"), r.Number(rect[1], where + " spriteRect"),
                    r.Number(rect[2], where + " spriteRect"), r.Number(rect[3], where + " spriteRect")};
    if (p.spriteRect.w <= 0 || p.spriteRect.h <= 0) r.Fail(where + " spriteRect must have a positive size");

    const json& poly = r.Array(r.Member(v, where, "polygon"), where + " polygon");
    for (const json& pt : poly) p.polygon.push_back(r.Point(pt, where + " polygon point"));
    if (p.polygon.size() < 3) r.Fail(where + " polygon has fewer than 3 points");
    // Catches points that all lie on one line, which pass the count check but enclose nothing. The
    // absolute value lets the file list points in either winding.
    if (std::fabs(SignedArea(p.polygon)) < 1e-4) r.Fail(where + " polygon has no area");
    if (SelfIntersects(p.polygon)) r.Fail(where + " polygon crosses itself");
    // The small slack absorbs single-precision rounding when x + w is compared with a point on the
    // edge.
    for (Vec2 pt : p.polygon)
        if (!RectContains(p.spriteRect, pt, 1e-3f))
            r.Fail(where + " polygon point " + PointText(pt) + " lies outside its spriteRect");

    p.center = r.Point(r.Member(v, where, "center"), where + " center");
    if (!PointInPolygon(p.center, p.polygon))
        r.Fail(where + " center " + PointText(p.center) + " lies outside its polygon");

    p.income = r.Int(r.Member(v, where, "income"), where + " income", 0, 100000);
    // Zero is accepted here and means that nobody owns the province, whereas an army's owner
    // starts at 1.
    p.owner = r.Int(r.Member(v, where, "owner"), where + " owner", 0, maxOwner);
    const json& nb = r.Array(r.Member(v, where, "neighbours"), where + " neighbours");
    for (const json& n : nb) p.neighbours.push_back(r.String(n, where + " neighbour"));
    p.bgNum = r.Int(r.Member(v, where, "bgNum"), where + " bgNum", 0, kBattleBackdropCount - 1);
    p.hoverColor = r.HexColor(r.Member(v, where, "hoverColor"), where + " hoverColor");
    return p;
}

// Runs once all provinces are loaded, since a list may name a province that comes later in the
// file. The map holds pointers into m.provinces, so that vector must not grow while it is in use.
void CheckNeighbours(const Reader& r, const MapData& m) {
    std::map<std::string, const ProvinceData*> byName;
    for (const ProvinceData& p : m.provinces) byName[p.name] = &p;
    for (const ProvinceData& p : m.provinces) {
        std::set<std::string> seen;
        for (const std::string& n : p.neighbours) {
            if (n == p.name) r.Fail("province " + Quote(p.name) + " lists itself as a neighbour");
            // The insert reports false when the name was already there, which exposes a duplicate.
            if (!seen.insert(n).second) r.Fail("province " + Quote(p.name) + " lists " + Quote(n) + " twice");
            auto it = byName.find(n);
            if (it == byName.end())
                r.Fail("province " + Quote(p.name) + " lists the unknown province " + Quote(n) + " as a neighbour");
            // If A lists B, B must list A. Checking this from each side in turn covers both
            // directions of a missing link.
            const auto& back = it->second->neighbours;
            if (std::find(back.begin(), back.end(), p.name) == back.end())
                r.Fail("province " + Quote(p.name) + " lists " + Quote(n) + " as a neighbour but not the reverse");
        }
    }
}

// Needs m.provinces to be complete, because both the home province and the province under the
// position are looked up in it.
ArmyPlacement ReadArmy(const Reader& r, const json& v, size_t i, const MapData& m, int maxOwner) {
    std::string where = "army #" + std::to_string(i);
    r.Object(v, where);
    r.OnlyKeys(v, where, {"owner", "province", "units", "position"});
    ArmyPlacement a;
    a.owner = r.Int(r.Member(v, where, "owner"), where + " owner", 1, maxOwner);
    a.province = r.String(r.Member(v, where, "province"), where + " province");
    const ProvinceData* home = m.FindProvince(a.province);
    if (!home) r.Fail(where + " stands in the unknown province " + Quote(a.province));
    where = "army in " + Quote(a.province);
    const json& units = r.Array(r.Member(v, where, "units"), where + " units");
    int lords = 0;
    for (const json& u : units) {
        a.units.push_back(r.Int(u, where + " unit", 0, kLordUnitType));
        // The comparison adds 1 for a lord and 0 otherwise.
        lords += a.units.back() == kLordUnitType;
    }
    if (a.units.empty()) r.Fail(where + " has no units");
    if (lords > 1) r.Fail(where + " has more than one lord");
    // The key is tested first because indexing a const json object with a missing key is not
    // allowed. The default, the centre, has already been checked to lie in its own polygon and in
    // no other.
    a.position = v.contains("position") ? r.Point(v["position"], where + " position") : home->center;
    const ProvinceData* under = m.ProvinceAt(a.position);
    if (!under) r.Fail(where + " position " + PointText(a.position) + " lies over no province");
    // Both pointers come from m.provinces, so comparing addresses compares provinces. ProvinceAt
    // returns the first match, so where polygons overlap a given position has to fall to the named
    // province first.
    if (under != home)
        r.Fail(where + " position " + PointText(a.position) + " lies over " + Quote(under->name) + " instead");
    return a;
}

}  // namespace

// Even-odd rule: counts the edges met by a ray going from p towards larger x, and an odd count
// means inside. For a square from (0,0) to (2,2) and p = (1,1), the edge at x = 2 flips the flag
// and the one at x = 0 does not, so p is inside. With no points the loop does not run.
bool PointInPolygon(Vec2 p, const std::vector<Vec2>& poly) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2& a = poly[i];
        const Vec2& b = poly[j];
        // One end counts as above only when strictly above, so a vertex exactly at p's height is
        // not counted twice where an outline passes through it. Horizontal edges fail the test,
        // which keeps the division below from dividing by zero.
        if ((a.y > p.y) != (b.y > p.y)) {
            double x = a.x + (static_cast<double>(p.y) - a.y) * (static_cast<double>(b.x) - a.x) /
                                 (static_cast<double>(b.y) - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    return !poly.empty() && inside;
}

// The result points into this object's provinces and stays valid only while that vector is neither
// changed nor destroyed.
const ProvinceData* MapData::FindProvince(const std::string& name) const {
    for (const ProvinceData& p : provinces)
        if (p.name == name) return &p;
    return nullptr;
}

const ProvinceData* MapData::ProvinceAt(Vec2 pt) const {
    for (const ProvinceData& p : provinces)
        if (PointInPolygon(pt, p.polygon)) return &p;
    return nullptr;
}

// Each stage depends on the one before: provinces are checked against the backdrop, neighbours
// against all provinces, and armies against provinces known to be sound.
MapData LoadMapData(const std::string& path, int maxOwner) {
    Reader r(path);
    json root = r.Parse();
    r.Object(root, "the file");
    r.OnlyKeys(root, "the file", {"index", "backdrop", "provinces", "armies"});
    MapData m;
    m.index = r.Int(r.Member(root, "the file", "index"), "index", 0, 99);

    const json& bd = r.Object(r.Member(root, "the file", "backdrop"), "backdrop");
    r.OnlyKeys(bd, "backdrop", {"sprite", "center", "size"});
    m.backdrop.sprite = r.String(r.Member(bd, "backdrop", "sprite"), "backdrop sprite");
    m.backdrop.center = r.Point(r.Member(bd, "backdrop", "center"), "backdrop center");
    m.backdrop.size = r.Point(r.Member(bd, "backdrop", "size"), "backdrop size");
    if (m.backdrop.size.x <= 0 || m.backdrop.size.y <= 0) r.Fail("backdrop size must be positive");

    const json& provs = r.Array(r.Member(root, "the file", "provinces"), "provinces");
    if (provs.empty()) r.Fail("has no provinces");
    std::set<std::string> names;
    for (size_t i = 0; i < provs.size(); ++i) {
        m.provinces.push_back(ReadProvince(r, provs[i], i, maxOwner));
        // This reference is good only until the next push_back, which may move the vector's
        // elements.
        const ProvinceData& p = m.provinces.back();
        if (!names.insert(p.name).second) r.Fail("province name " + Quote(p.name) + " is used twice");
        for (Vec2 pt : p.polygon)
            if (!RectContains(m.backdrop.Bounds(), pt, 0))
                r.Fail("province " + Quote(p.name) + " reaches outside the backdrop");
    }
    // An army standing on a centre must find exactly that province beneath it.
    for (const ProvinceData& p : m.provinces)
        for (const ProvinceData& q : m.provinces)
            if (&p != &q && PointInPolygon(p.center, q.polygon))
                r.Fail("province " + Quote(p.name) + " center lies inside " + Quote(q.name));
    CheckNeighbours(r, m);

    // The armies key may be left out, giving a map without armies. ReadArmy's lookups stay valid
    // while m.armies grows, because they point into m.provinces.
    if (root.contains("armies")) {
        const json& armies = r.Array(root["armies"], "armies");
        std::set<std::string> taken;
        for (size_t i = 0; i < armies.size(); ++i) {
            m.armies.push_back(ReadArmy(r, armies[i], i, m, maxOwner));
            if (!taken.insert(m.armies.back().province).second)
                r.Fail("two armies stand in " + Quote(m.armies.back().province));
        }
    }
    return m;
}

// Reads the campaign scene's values; all the keys listed are required, so the defaults in the
// struct do not stand in for a missing entry.
CampaignConfig LoadCampaignConfig(const std::string& path) {
    Reader r(path);
    json root = r.Parse();
    r.Object(root, "the file");
    r.OnlyKeys(root, "the file", {"PlayerColorLibrary", "PlayerColor", "PlayerMoneyList", "SpeedPlayer", "CameraSpeed",
                                  "SpeedZoom", "MinZoomWheel", "maxZoomWheelMap1", "Cloud"});
    CampaignConfig c;
    auto colours = [&](const char* key) {
        std::vector<Color> out;
        for (const json& v : r.Array(r.Member(root, "the file", key), key))
            out.push_back(r.HexColor(v, std::string(key) + " entry"));
        return out;
    };
    c.PlayerColorLibrary = colours("PlayerColorLibrary");
    c.PlayerColor = colours("PlayerColor");
    // Index 0 is nobody and index 1 the human player, so three colours are the least that leave an
    // opponent; PlayerCount is then 2.
    if (c.PlayerColor.size() < 3) r.Fail("PlayerColor needs nobody, the player and at least one computer player");
    if (c.PlayerColorLibrary.size() < c.PlayerColor.size())
        r.Fail("PlayerColorLibrary has fewer colours than PlayerColor");
    for (const json& v : r.Array(r.Member(root, "the file", "PlayerMoneyList"), "PlayerMoneyList"))
        c.PlayerMoneyList.push_back(r.Int(v, "PlayerMoneyList entry", 0, 1000000000));
    // A shorter list is accepted, so code that indexes it by player must check its size.
    if (c.PlayerMoneyList.size() > c.PlayerColor.size()) r.Fail("PlayerMoneyList has more entries than players");

    // Zero is refused along with negative values.
    auto positive = [&](const char* key) {
        float f = r.Number(r.Member(root, "the file", key), key);
        if (f <= 0) r.Fail(std::string(key) + " must be positive");
        return f;
    };
    c.SpeedPlayer = positive("SpeedPlayer");
    c.CameraSpeed = positive("CameraSpeed");
    c.SpeedZoom = positive("SpeedZoom");
    c.MinZoomWheel = positive("MinZoomWheel");
    c.maxZoomWheelMap1 = positive("maxZoomWheelMap1");
    if (c.maxZoomWheelMap1 < c.MinZoomWheel) r.Fail("maxZoomWheelMap1 is below MinZoomWheel");

    const json& cl = r.Object(r.Member(root, "the file", "Cloud"), "Cloud");
    r.OnlyKeys(cl, "Cloud", {"MinSpeed", "MaxSpeed", "CountPerMap", "Sprites"});
    c.Cloud.MinSpeed = r.Number(r.Member(cl, "Cloud", "MinSpeed"), "Cloud MinSpeed");
    c.Cloud.MaxSpeed = r.Number(r.Member(cl, "Cloud", "MaxSpeed"), "Cloud MaxSpeed");
    // Equal speeds and a minimum of zero both pass.
    if (c.Cloud.MinSpeed < 0 || c.Cloud.MaxSpeed < c.Cloud.MinSpeed)
        r.Fail("Cloud speeds must satisfy 0 <= MinSpeed <= MaxSpeed");
    for (const json& v : r.Array(r.Member(cl, "Cloud", "CountPerMap"), "Cloud CountPerMap"))
        c.Cloud.CountPerMap.push_back(r.Int(v, "Cloud CountPerMap entry", 0, 100));
    if (c.Cloud.CountPerMap.size() != 3) r.Fail("Cloud CountPerMap needs one count per map (3)");
    for (const json& v : r.Array(r.Member(cl, "Cloud", "Sprites"), "Cloud Sprites"))
        c.Cloud.Sprites.push_back(r.String(v, "Cloud Sprites entry"));
    if (c.Cloud.Sprites.empty()) r.Fail("Cloud Sprites is empty");
    return c;
}

}  // namespace campaign
