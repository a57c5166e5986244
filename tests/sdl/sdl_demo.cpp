// A small scene in a real window: the test art, or with --map a map file's backdrop and
// provinces drawn from data/art (tinted by owner colour stand-ins).
//   sdl_demo [--frames N] [--screenshot FILE] [--map data/maps/map0.json] [--ortho SIZE]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/sdl/sdl_backend.h"

using namespace platform;

// Turns the options into a scene and shows it frame by frame in a window. With a map, the sprites
// are read once into a fixed list that is copied into the draw list of each frame; without one,
// the loop animates twelve sprites, a line and a caption from the summed frame time. Input changes
// only the camera size, fullscreen and when to stop. The timing line and the optional screenshot
// come after the loop, while the backend still exists.
int main(int argc, char** argv) {
    int frames = 0;  // 0: until the window closes
    std::string shot, mapFile;
    float startOrtho = 5, zoom = 1;  // --zoom: factor on the camera size each frame
    for (int i = 1; i < argc; ++i) {
        // An option in last place with no value after it is ignored, as is an unknown word. Text
        // that is not a number gives 0 here, which means no frame limit.
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) shot = argv[++i];
        else if (!std::strcmp(argv[i], "--map") && i + 1 < argc) mapFile = argv[++i];
        else if (!std::strcmp(argv[i], "--ortho") && i + 1 < argc) startOrtho = std::strtof(argv[++i], nullptr);
        else if (!std::strcmp(argv[i], "--zoom") && i + 1 < argc) zoom = std::strtof(argv[++i], nullptr);
    }
    // The map's sprites, read once.
    std::vector<DrawItem> mapItems;
    Vec2 mapCenter{};
    if (!mapFile.empty()) {
        std::ifstream in(mapFile);
        // With exceptions switched off, bad JSON comes back as a discarded value. A file that
        // cannot be opened reads as empty input and ends in the same error.
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded()) {
            std::fprintf(stderr, "sdl_demo: %s is not JSON\n", mapFile.c_str());
            return 1;
        }
        auto& b = j["backdrop"];
        DrawItem bd;
        bd.asset = b["sprite"];
        mapCenter = {b["center"][0], b["center"][1]};
        bd.size = {b["size"][0], b["size"][1]};
        // The file gives the backdrop's middle, but pos is a corner: centre (10, 5) with size (20,
        // 10) starts at (0, 0).
        bd.pos = mapCenter - bd.size / 2;
        mapItems.push_back(bd);
        int k = 0;
        for (auto& p : j["provinces"]) {
            DrawItem d;
            d.asset = p["sprite"];
            d.pos = {p["spriteRect"][0], p["spriteRect"][1]};
            d.size = {p["spriteRect"][2], p["spriteRect"][3]};
            const Color tints[] = {{0.85f, 0.8f, 0.7f, 1}, {0.4f, 0.6f, 1, 1}, {1, 0.45f, 0.4f, 1}, {0.5f, 0.85f, 0.45f, 1}};
            // The four tints repeat in file order, so provinces 0 and 4 look alike.
            d.color = tints[k++ % 4];
            mapItems.push_back(d);
        }
    }
    namespace fs = std::filesystem;
    std::string art = "test/square";
    fs::path assets = mapFile.empty() ? fs::path(ML_SDL_FIXTURES) : fs::path(ML_DATA_DIR);
    try {
        sdl::SdlBackend backend(assets, "", "sdl_demo", 1280, 720);
        std::vector<InputEvent> events;
        float t = 0, ortho = startOrtho;
        double slowest = 0;
        for (int f = 0; frames == 0 || f < frames; ++f) {
            events.clear();
            t += backend.BeginFrame(events);
            bool quit = false;
            for (const InputEvent& e : events) {
                if (e.type == InputEvent::Type::Quit) quit = true;
                // Each notch scales the view, so zoom steps stay proportional at any size: from 5,
                // one notch up gives 4.5 and one down about 5.56.
                if (e.type == InputEvent::Type::Wheel) ortho = std::clamp(ortho * std::pow(0.9f, e.wheel), 0.5f, 50.0f);
                if (e.type == InputEvent::Type::KeyDown && e.key == Key::F11) backend.SetFullscreen(!backend.IsFullscreen());
            }
            if (quit) break;
            DrawList list;
            list.clear = {0.1f, 0.12f, 0.16f, 1};
            // The factor compounds: 1.01 makes the view about 2.7 times as large after 100 frames.
            ortho *= zoom;
            list.cameraOrthoSize = ortho;
            list.cameraCenter = mapCenter;
            list.items = mapItems;
            for (int i = 0; i < (mapItems.empty() ? 12 : 0); ++i) {
                DrawItem s;
                s.asset = i % 3 == 2 ? "test/halves" : art;
                s.pos = {-7.0f + static_cast<float>(i) * 1.2f, -0.5f + std::sin(t + static_cast<float>(i))};
                s.size = {1, 1};
                s.color = {0.5f + 0.5f * std::sin(static_cast<float>(i)), 0.6f, 1, 1};
                // Sprites 0, 4 and 8 stay upright; the others turn at one, two or three times the
                // base rate.
                s.rotation = t * 30 * static_cast<float>(i % 4);
                s.textureOffset = {i % 3 == 2 ? t * 0.2f : 0, 0};
                s.look = i % 5 == 0 ? Look::Outline : Look::Normal;
                list.items.push_back(s);
            }
            if (mapItems.empty()) {
            DrawItem line;
            line.kind = DrawItem::Kind::Line;
            line.asset = "test/halves";
            line.pos = {-6, -3};
            line.end = {6, 2};
            line.size = {0.2f, 0};
            line.tileLength = 0.4f;
            line.textureOffset = {-t, 0};
            list.items.push_back(line);
            DrawItem text;
            text.kind = DrawItem::Kind::Text;
            text.screenSpace = true;
            text.asset = "Marchlands <color=#ffd040>demo</color>  wheel zooms, F11 fullscreen";
            text.pos = {0, 0};
            // Asked for anew each frame, so the caption's box follows a switch to fullscreen.
            text.size = {backend.ScreenSize().x, 60};
            text.fontSize = 28;
            text.bold = true;
            list.items.push_back(text);
            }
            auto before = std::chrono::steady_clock::now();
            backend.Present(list);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
            // Frames 0 to 2 are left out so that start-up work does not decide the maximum; a run
            // of three frames or fewer reports 0.0.
            if (f > 2) slowest = std::max(slowest, ms);
        }
        std::printf("sdl_demo: slowest present after the third frame %.1f ms\n", slowest);
        if (!shot.empty() && !backend.SaveScreenshot(shot)) return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sdl_demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
