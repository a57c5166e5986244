// A small scene in a real window: art from data/art when there is some, the test art otherwise.
//   sdl_demo [--frames N] [--screenshot FILE]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/sdl/sdl_backend.h"

using namespace platform;

int main(int argc, char** argv) {
    int frames = 0;  // 0: until the window closes
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) shot = argv[++i];
    }
    namespace fs = std::filesystem;
    std::string art = "test/square";
    fs::path assets = ML_SDL_FIXTURES;
    try {
        sdl::SdlBackend backend(assets, "", "sdl_demo", 960, 540);
        std::vector<InputEvent> events;
        float t = 0, ortho = 5;
        for (int f = 0; frames == 0 || f < frames; ++f) {
            events.clear();
            t += backend.BeginFrame(events);
            bool quit = false;
            for (const InputEvent& e : events) {
                if (e.type == InputEvent::Type::Quit) quit = true;
                if (e.type == InputEvent::Type::Wheel) ortho = std::clamp(ortho * std::pow(0.9f, e.wheel), 0.5f, 50.0f);
                if (e.type == InputEvent::Type::KeyDown && e.key == Key::F11) backend.SetFullscreen(!backend.IsFullscreen());
            }
            if (quit) break;
            DrawList list;
            list.clear = {0.1f, 0.12f, 0.16f, 1};
            list.cameraOrthoSize = ortho;
            for (int i = 0; i < 12; ++i) {
                DrawItem s;
                s.asset = i % 3 == 2 ? "test/halves" : art;
                s.pos = {-7.0f + static_cast<float>(i) * 1.2f, -0.5f + std::sin(t + static_cast<float>(i))};
                s.size = {1, 1};
                s.color = {0.5f + 0.5f * std::sin(static_cast<float>(i)), 0.6f, 1, 1};
                s.rotation = t * 30 * static_cast<float>(i % 4);
                s.textureOffset = {i % 3 == 2 ? t * 0.2f : 0, 0};
                s.look = i % 5 == 0 ? Look::Outline : Look::Normal;
                list.items.push_back(s);
            }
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
            text.size = {backend.ScreenSize().x, 60};
            text.fontSize = 28;
            text.bold = true;
            list.items.push_back(text);
            backend.Present(list);
        }
        if (!shot.empty() && !backend.SaveScreenshot(shot)) return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sdl_demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
