// marchlands-textcheck FILE.texts.json...
//
// For every text a screenshot drew (listed in FILE.texts.json by the game, beside the picture, the
// picture drawn without texts, and two masks with each text in a colour of its own: the texts
// alone, and with everything else drawn in black), checks:
//   - contrast: at its solid glyph pixels that show, the drawn colour against the same pixel drawn
//     without any text is at least --min-contrast (4.5:1) for all but the worst --spill share
//     (10 %) of them (WCAG's relative luminance);
//   - frame: its inked rectangle lies inside its label's rectangle, inside its frame (the nearest
//     panel, plate or button behind it) and inside the picture, within --slack pixels;
//   - it is not partly drawn over: 15 % to 90 % of its glyphs hidden by what is drawn later means it
//     shows beside or through a panel.
// Left out: texts beneath a dialog or panel (the game names what takes the presses over their
// centre, or the dim drawn over them), texts nine tenths hidden, and texts on the map while partly off screen or under an army.
// Prints one line per fault and a summary per screenshot; exit status 1 when a fault was found, 2
// when a file cannot be read.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    Rgb At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

bool Load(const fs::path& path, Picture& out) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(raw);
    if (!s) return false;
    out.w = s->w;
    out.h = s->h;
    out.rgb.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 3);
    for (int y = 0; y < s->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(s->pixels) + y * s->pitch, static_cast<size_t>(s->w) * 3,
                    out.rgb.begin() + static_cast<ptrdiff_t>(y) * s->w * 3);
    SDL_FreeSurface(s);
    return true;
}

double Linear(int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(Rgb c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }
double Contrast(Rgb a, Rgb b) {
    double la = Luminance(a), lb = Luminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};
Box BoxOf(const json& j) { return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j[3].get<double>()}; }
bool Inside(const Box& in, const Box& out, double slack) {
    return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.w <= out.x + out.w + slack &&
           in.y + in.h <= out.y + out.h + slack;
}
std::string Show(const Box& b) { return fmt::format("{:.0f},{:.0f} {:.0f}x{:.0f}", b.x, b.y, b.w, b.h); }

struct Options {
    double minContrast = 4.5;
    double spill = 0.10;
    double slack = 2;
};

// Faults of one screenshot's texts; -1 when its files cannot be read.
int CheckShot(const fs::path& jsonPath, const Options& o) {
    json doc;
    try {
        std::ifstream in(jsonPath);
        doc = json::parse(in);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "textcheck: %s: %s\n", jsonPath.c_str(), e.what());
        return -1;
    }
    const fs::path dir = jsonPath.parent_path();
    Picture shot, behind, mask, shown;
    for (auto [pic, key] : {std::pair{&shot, "screenshot"}, {&behind, "behind"}, {&mask, "mask"}, {&shown, "shown"}}) {
        if (!Load(dir / doc[key].get<std::string>(), *pic)) {
            std::fprintf(stderr, "textcheck: %s: cannot read %s: %s\n", jsonPath.c_str(),
                         doc[key].get<std::string>().c_str(), IMG_GetError());
            return -1;
        }
    }
    if (shot.w != behind.w || shot.h != behind.h || shot.w != mask.w || shot.h != mask.h || shot.w != shown.w ||
        shot.h != shown.h) {
        std::fprintf(stderr, "textcheck: %s: the pictures differ in size\n", jsonPath.c_str());
        return -1;
    }
    const std::string name = jsonPath.filename().string();
    const Box picture = BoxOf(doc["picture"]);
    int faults = 0, measured = 0, beneath = 0;
    double lowest = 1e9;
    std::string lowestText;
    auto fault = [&](const std::string& text, const std::string& what) {
        ++faults;
        std::printf("textcheck: %s: \"%s\": %s\n", name.c_str(), text.c_str(), what.c_str());
    };
    for (const json& t : doc["texts"]) {
        const std::string text = t["text"];
        if (text.find_first_not_of(" \n") == std::string::npos) continue;
        // Beneath a dialog or a panel that takes the presses there: not there to be read.
        if (t.contains("coveredBy") && t["coveredBy"].is_string()) {
            ++beneath;
            continue;
        }
        const Box ink = BoxOf(t["ink"]), label = BoxOf(t["label"]);
        // Lines may run a hair past their label's width (the renderer's wrap slack, 2 %).
        Box wide = label;
        wide.x -= label.w * 0.025;
        wide.w *= 1.05;
        if (!Inside(ink, wide, o.slack)) fault(text, "leaves its label: ink " + Show(ink) + ", label " + Show(label));
        if (t["frame"].is_array()) {
            const Box frame = BoxOf(t["frame"]);
            if (!Inside(ink, frame, o.slack))
                fault(text, "leaves its frame " + t["frameName"].get<std::string>() + ": ink " + Show(ink) + ", frame " +
                                Show(frame));
        }
        // Texts on the map move with it: one may lie partly off screen, or under an army passing by.
        const bool world = t.value("world", false);
        if (!Inside(ink, picture, 0)) {
            if (world) {
                ++beneath;  // partly off screen: read once scrolled into view
                continue;
            }
            fault(text, "leaves the screen: ink " + Show(ink));
        }

        // Solid glyph pixels within the picture (its colour in the mask), and those of them that
        // still show when everything else is drawn too (the rest is drawn over).
        std::vector<double> ratios;
        int solid = 0, over = 0;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::max(ink.x, picture.x))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::max(ink.y, picture.y))));
        const int x1 = std::min(shot.w, static_cast<int>(std::ceil(std::min(ink.x + ink.w, picture.x + picture.w))));
        const int y1 = std::min(shot.h, static_cast<int>(std::ceil(std::min(ink.y + ink.h, picture.y + picture.h))));
        const int maskId = t.value("maskId", 0);
        auto mine = [&](Rgb m) { return m.b >= 250 && (m.r / 16) + 16 * (m.g / 16) == maskId; };
        // In the second mask a translucent layer drawn over darkens the colour evenly: the text still
        // shows there while at least half of it comes through.
        auto showing = [&](Rgb m) {
            if (m.b < 128) return false;
            const double k = m.b / 255.0;
            const int r = static_cast<int>(std::lround(m.r / k)), g = static_cast<int>(std::lround(m.g / k));
            return std::clamp(r, 0, 255) / 16 + 16 * (std::clamp(g, 0, 255) / 16) == maskId;
        };
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (!mine(mask.At(x, y))) continue;  // not a solid pixel of this text
                ++solid;
                if (!showing(shown.At(x, y))) {
                    ++over;
                    continue;
                }
                ratios.push_back(Contrast(shot.At(x, y), behind.At(x, y)));
            }
        if (solid == 0) continue;
        if (over * 10 >= solid * 9) {  // hidden under what is drawn later: not there to be read
            ++beneath;
            continue;
        }
        if (world && over * 100 >= solid * 15) {
            ++beneath;
            continue;
        }
        if (over * 100 >= solid * 15) {
            fault(text, fmt::format("is partly drawn over ({}% of its glyphs hidden) at {}", over * 100 / solid, Show(ink)));
            continue;
        }
        if (ratios.empty()) continue;
        std::sort(ratios.begin(), ratios.end());
        const double ratio = ratios[static_cast<size_t>(o.spill * static_cast<double>(ratios.size() - 1))];
        ++measured;
        if (ratio < lowest) lowest = ratio, lowestText = text;
        if (ratio < o.minContrast) fault(text, fmt::format("contrast {:.2f}:1 (at least {:.1f}:1) at {}", ratio, o.minContrast, Show(ink)));
    }
    std::printf("textcheck: %s: %zu texts, %d beneath a dialog or panel, %d measured, lowest contrast %.2f:1 (\"%s\"), %d faults\n",
                name.c_str(), doc["texts"].size(), beneath, measured, measured ? lowest : 0.0, lowestText.c_str(), faults);
    return faults;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&] {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "textcheck: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return std::stod(argv[++i]);
        };
        if (a == "--min-contrast") o.minContrast = value();
        else if (a == "--spill") o.spill = value();
        else if (a == "--slack") o.slack = value();
        else if (a == "--help" || a == "-h") {
            std::printf("usage: marchlands-textcheck [--min-contrast 4.5] [--spill 0.1] [--slack 2] FILE.texts.json...\n");
            return 0;
        } else files.emplace_back(a);
    }
    if (files.empty()) {
        std::fprintf(stderr, "textcheck: no FILE.texts.json given\n");
        return 2;
    }
    int faults = 0;
    for (const auto& f : files) {
        const int n = CheckShot(f, o);
        if (n < 0) return 2;
        faults += n;
    }
    if (faults > 0) std::printf("textcheck: %d faults\n", faults);
    return faults > 0 ? 1 : 0;
}
