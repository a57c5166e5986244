/*
 * Turns the text of a field file into a checked FieldData, or throws a FieldDataError that names
 * the file and the problem. LoadFieldData reads the file and passes its text to ParseFieldData,
 * which takes the entries in turn, with Number and Array doing the common checks. The first bad
 * entry stops the parse through Fail, so a caller gets a complete FieldData or none.
 */
#include "battle/battle_data.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace battle {

namespace {

using nlohmann::json;

// Marked noreturn because the callers carry on after it as if their check had passed, with no
// return of their own.
[[noreturn]] void Fail(const std::string& file, const std::string& what) {
    throw FieldDataError(fmt::format("{}: {}", file, what));
}

// The bounds are inclusive: a CameraSize of 100 passes and 100.5 throws. The comparison is made in
// double, before the value is narrowed to float.
float Number(const json& j, const char* key, const std::string& file, float lo, float hi) {
    if (!j.contains(key)) Fail(file, fmt::format("\"{}\" is missing", key));
    const json& v = j.at(key);
    if (!v.is_number()) Fail(file, fmt::format("\"{}\" is not a number", key));
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) Fail(file, fmt::format("\"{}\" must lie in [{}, {}]", key, lo, hi));
    return static_cast<float>(d);
}

// A size of 0 accepts a list of any length, even an empty one, which is how Backdrops is read. The
// result refers into j and must not outlive it.
const json& Array(const json& j, const char* key, const std::string& file, size_t size) {
    if (!j.contains(key) || !j.at(key).is_array()) Fail(file, fmt::format("\"{}\" must be a list", key));
    const json& a = j.at(key);
    if (size && a.size() != size) Fail(file, fmt::format("\"{}\" must hold {} entries", key, size));
    return a;
}

}  // namespace

FieldData ParseFieldData(const std::string& text, const std::string& file) {
    // With exceptions turned off, broken JSON comes back as a discarded value, so it ends in a
    // FieldDataError like the other faults and not in the library's own exception.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) Fail(file, "not a JSON object");
    FieldData d;
    const json& rows = Array(j, "ArrayLevelY", file, kRowCount);
    for (int r = 0; r < kRowCount; ++r) {
        if (!rows[r].is_number_integer()) Fail(file, fmt::format("\"ArrayLevelY\"[{}] is not an integer", r));
        const int y = rows[r].get<int>();
        if (y < -50 || y > 50) Fail(file, fmt::format("\"ArrayLevelY\"[{}] must lie in [-50, 50]", r));
        // Units of a row must never stand in the look-ahead of the next one.
        if (r > 0 && y - d.ArrayLevelY[r - 1] < 2)
            Fail(file, fmt::format("\"ArrayLevelY\"[{}] must lie at least 2 above the row below", r));
        // Stored before the next turn of the loop, which measures its gap from here: after -5, a
        // row at -3 passes with a gap of 2 and one at -4 fails with 1.
        d.ArrayLevelY[r] = y;
    }
    d.EnemyMoraleThreshold = Number(j, "EnemyMoraleThreshold", file, 0, 120);
    const json& costs = Array(j, "MoraleCost", file, kTypeCount);
    for (int t = 0; t < kTypeCount; ++t) {
        if (!costs[t].is_number() || !(costs[t].get<double>() >= 0 && costs[t].get<double>() <= 120))
            Fail(file, fmt::format("\"MoraleCost\"[{}] must be a number in [0, 120]", t));
        d.MoraleCost[t] = costs[t].get<float>();
    }
    d.RightSide = Number(j, "RightSide", file, 1, 100);
    d.CameraSize = Number(j, "CameraSize", file, 1, 100);
    d.CameraY = Number(j, "CameraY", file, -100, 100);
    d.FigureScale = Number(j, "FigureScale", file, 0.1f, 10);
    const json& backs = Array(j, "Backdrops", file, 0);
    if (backs.empty()) Fail(file, "\"Backdrops\" is empty");
    for (size_t i = 0; i < backs.size(); ++i) {
        if (!backs[i].is_string() || backs[i].get<std::string>().empty())
            Fail(file, fmt::format("\"Backdrops\"[{}] is not an art name", i));
        const std::string name = backs[i].get<std::string>();
        // The empty name was refused above, so front() has a character to read. Two dots in a row
        // are refused anywhere in the name, so "a..b" fails too.
        if (name.find("..") != std::string::npos || name.front() == '/')
            Fail(file, fmt::format("\"Backdrops\"[{}] leaves the art folder", i));
        d.Backdrops.push_back(name);
    }
    const json& size = Array(j, "BackdropSize", file, 2);
    for (int i = 0; i < 2; ++i)
        if (!size[i].is_number() || !(size[i].get<double>() > 0 && size[i].get<double>() < 1000))
            Fail(file, "\"BackdropSize\" must hold two positive numbers");
    d.BackdropSize = {size[0].get<float>(), size[1].get<float>()};
    d.BackdropY = Number(j, "BackdropY", file, -100, 100);
    // The entries from here on may be left out of the file; the defaults of the struct then stay.
    if (j.contains("MinDist")) d.MinDist = Number(j, "MinDist", file, 0, 10);
    if (j.contains("FormationMarkers")) {
        const json& marks = Array(j, "FormationMarkers", file, d.FormationMarkers.size());
        for (size_t i = 0; i < marks.size(); ++i) {
            if (!marks[i].is_string() || marks[i].get<std::string>().empty())
                Fail(file, fmt::format("\"FormationMarkers\"[{}] is not an art name", i));
            const std::string name = marks[i].get<std::string>();
            if (name.find("..") != std::string::npos || name.front() == '/')
                Fail(file, fmt::format("\"FormationMarkers\"[{}] leaves the art folder", i));
            d.FormationMarkers[i] = name;
        }
    }
    return d;
}

FieldData LoadFieldData(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FieldDataError(fmt::format("{}: cannot be read", path));
    std::stringstream ss;
    ss << in.rdbuf();
    // The path doubles as the file name in the messages. An empty file ends as "not a JSON
    // object".
    return ParseFieldData(ss.str(), path);
}

}  // namespace battle
