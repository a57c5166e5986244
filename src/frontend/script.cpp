#include "frontend/script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/float_chars.h"

namespace frontend {

namespace {

constexpr int kMaxFrames = 1'000'000;     // about four and a half hours at 60 fps
constexpr float kMaxCoordinate = 100000;  // pixels

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Also strips the carriage return that a file with Windows line ends leaves before each newline.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Everything after the first `skip` words, as written (names may hold spaces).
std::string Rest(const std::string& line, int skip) {
    size_t pos = 0;
    // Each round passes over one word: for "press province New Town" and skip 2, pos ends just
    // behind "province" and the remainder is trimmed to "New Town". A line that ends with the last
    // skipped word gives an empty string.
    for (int i = 0; i < skip; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos) return {};
    }
    return Trim(line.substr(pos));
}

class LineParser {
public:
    LineParser(const std::string& source, int line) : source_(source), line_(line) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw ScriptError(source_ + ":" + std::to_string(line_) + ": " + what);
    }
    int Int(const std::string& w, const char* what, int lo, int hi) const {
        int v = 0;
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (ec != std::errc{} || p != w.data() + w.size() || v < lo || v > hi)
            Fail(std::string("bad ") + what + " \"" + w + "\" (expected a whole number from " +
                 std::to_string(lo) + " to " + std::to_string(hi) + ")");
        return v;
    }
    float Float(const std::string& w, const char* what, float lo, float hi) const {
        float v = 0;
        auto [p, ec] = platform::FloatFromChars(w.data(), w.data() + w.size(), v);
        if (ec != std::errc{} || p != w.data() + w.size() || !std::isfinite(v) || v < lo || v > hi)
            Fail(std::string("bad ") + what + " \"" + w + "\"");
        return v;
    }
    void Count(const std::vector<std::string>& w, size_t n, const char* usage) const {
        if (w.size() != n) Fail(std::string("expected \"") + usage + "\"");
    }

private:
    const std::string& source_;
    int line_;
};

platform::Key ParseKey(const std::string& w, const LineParser& p) {
    using platform::Key;
    static const std::pair<const char*, Key> keys[] = {
        {"Space", Key::Space}, {"1", Key::Num1}, {"2", Key::Num2}, {"3", Key::Num3},
        {"4", Key::Num4}, {"Escape", Key::Escape}, {"F3", Key::F3}, {"F11", Key::F11},
        {"Enter", Key::Enter}, {"Tab", Key::Tab}};
    for (auto& [name, key] : keys)
        if (w == name) return key;
    p.Fail("unknown key \"" + w + "\" (Space, 1, 2, 3, 4, Escape, F3, F11, Enter, Tab)");
}

ScriptCommand ParseLine(const std::string& raw, const std::string& source, int line) {
    LineParser p(source, line);
    const std::string text = Trim(raw);
    auto w = Words(text);
    // "touch pinch ..." is the long form of "pinch ...".
    if (w[0] == "touch") {
        if (w.size() < 2 || w[1] != "pinch") p.Fail("expected \"touch pinch <cx> <cy> <spread1> <spread2> <frames>\"");
        w.erase(w.begin());
    }
    ScriptCommand sc;
    sc.line = line;
    sc.text = text;
    const std::string& verb = w[0];
    if (verb == "press") {
        if (w.size() < 2)
            p.Fail("expected \"press province|army|army-in|button|at|empty|side-menu|node|buy|recruit|box|arrow|perk ...\"");
        PressCommand c;
        const std::string& kind = w[1];
        if (kind == "empty") {
            p.Count(w, 2, "press empty");
            c.target = PressCommand::Target::Empty;
        } else if (kind == "side-menu") {
            p.Count(w, 2, "press side-menu");
            c.target = PressCommand::Target::SideMenu;
        } else if (kind == "buy") {
            p.Count(w, 2, "press buy");
            c.target = PressCommand::Target::Buy;
        } else if (kind == "recruit") {
            p.Count(w, 3, "press recruit <infantry|archers|cavalry|lord>");
            static const char* const kTypes[] = {"infantry", "archers", "cavalry", "lord"};
            c.target = PressCommand::Target::Recruit;
            c.unitType = -1;
            for (int t = 0; t < 4; ++t)
                if (w[2] == kTypes[t]) c.unitType = t;
            if (c.unitType < 0) p.Fail("unknown unit \"" + w[2] + "\" (infantry, archers, cavalry, lord)");
            c.name = w[2];
        } else if (kind == "box") {
            p.Count(w, 3, "press box <1-4>");
            c.target = PressCommand::Target::Box;
            c.index = p.Int(w[2], "box", 1, 4) - 1;
        } else if (kind == "arrow") {
            p.Count(w, 3, "press arrow <0-4>");
            c.target = PressCommand::Target::Arrow;
            c.index = p.Int(w[2], "row", 0, 4);
        } else if (kind == "perk") {
            p.Count(w, 3, "press perk <0|1>");
            c.target = PressCommand::Target::Perk;
            c.index = p.Int(w[2], "perk offer", 0, 1);
        } else if (kind == "at") {
            p.Count(w, 4, "press at <x> <y>");
            c.target = PressCommand::Target::At;
            c.at = {p.Float(w[2], "x", -kMaxCoordinate, kMaxCoordinate),
                    p.Float(w[3], "y", -kMaxCoordinate, kMaxCoordinate)};
        } else {
            if (kind == "province") c.target = PressCommand::Target::Province;
            else if (kind == "army") c.target = PressCommand::Target::Army;
            else if (kind == "army-in") c.target = PressCommand::Target::ArmyIn;
            else if (kind == "button") c.target = PressCommand::Target::Button;
            else if (kind == "node") c.target = PressCommand::Target::Node;
            else p.Fail("unknown press target \"" + kind +
                        "\" (province, army, army-in, button, at, empty, side-menu, node, buy, recruit, box, arrow, perk)");
            c.name = Rest(text, 2);
            if (c.name.empty()) p.Fail("press " + kind + ": missing name");
        }
        sc.cmd = c;
    } else if (verb == "key") {
        p.Count(w, 2, "key <name>");
        sc.cmd = KeyCommand{ParseKey(w[1], p)};
    } else if (verb == "drag") {
        p.Count(w, 6, "drag <x1> <y1> <x2> <y2> <frames>");
        DragCommand c;
        c.from = {p.Float(w[1], "x1", -kMaxCoordinate, kMaxCoordinate),
                  p.Float(w[2], "y1", -kMaxCoordinate, kMaxCoordinate)};
        c.to = {p.Float(w[3], "x2", -kMaxCoordinate, kMaxCoordinate),
                p.Float(w[4], "y2", -kMaxCoordinate, kMaxCoordinate)};
        c.frames = p.Int(w[5], "frame count", 1, kMaxFrames);
        sc.cmd = c;
    } else if (verb == "wheel") {
        p.Count(w, 2, "wheel <notches>");
        sc.cmd = WheelCommand{p.Int(w[1], "notch count", -1000, 1000)};
    } else if (verb == "pinch") {
        p.Count(w, 6, "pinch <cx> <cy> <spread1> <spread2> <frames>");
        PinchCommand c;
        c.center = {p.Float(w[1], "cx", -kMaxCoordinate, kMaxCoordinate),
                    p.Float(w[2], "cy", -kMaxCoordinate, kMaxCoordinate)};
        c.from = p.Float(w[3], "spread1", 1, kMaxCoordinate);
        c.to = p.Float(w[4], "spread2", 1, kMaxCoordinate);
        c.frames = p.Int(w[5], "frame count", 1, kMaxFrames);
        sc.cmd = c;
    } else if (verb == "wait") {
        p.Count(w, 3, "wait <n> frames | wait <s> s");
        WaitCommand c;
        if (w[2] == "frames" || w[2] == "frame") c.frames = p.Int(w[1], "frame count", 0, kMaxFrames);
        else if (w[2] == "s") c.seconds = p.Float(w[1], "seconds", 0, kMaxFrames / 60.0f);
        else p.Fail("unknown wait unit \"" + w[2] + "\" (frames or s)");
        sc.cmd = c;
    } else if (verb == "await") {
        p.Count(w, 4, "await button <name> <frames>");
        if (w[1] != "button") p.Fail("unknown await target \"" + w[1] + "\" (button)");
        sc.cmd = AwaitCommand{w[2], p.Int(w[3], "frame count", 1, kMaxFrames)};
    } else if (verb == "shot") {
        p.Count(w, 2, "shot <name>");
        if (w[1].find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") != std::string::npos)
            p.Fail("a shot's name is made of a-z, 0-9, '_' and '-'");
        sc.cmd = ShotCommand{w[1]};
    } else {
        p.Fail("unknown command \"" + verb + "\"");
    }
    return sc;
}

}  // namespace

std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& source) {
    std::vector<ScriptCommand> out;
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before any line is skipped, so messages give the line's real position in the
        // file.
        ++n;
        // A # cuts the line wherever it stands, so a target name cannot contain one.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (Trim(line).empty()) continue;
        out.push_back(ParseLine(line, source, n));
    }
    return out;
}

std::vector<ScriptCommand> LoadScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError(path + ": cannot open the script");
    std::ostringstream ss;
    // An empty file yields empty text and so an empty command list.
    ss << in.rdbuf();
    if (in.bad()) throw ScriptError(path + ": cannot read the script");
    return ParseScript(ss.str(), path);
}

}  // namespace frontend
