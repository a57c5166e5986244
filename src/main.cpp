// The program: the main menu in a window (a new campaign at once with --map or --color, the saved
// one with --continue), or the same game headless driven by a script.
//   marchlands [--menu] [--map N] [--color K | --continue] [--script FILE] [--headless --seed S --dump FILE]
//              [--data-dir DIR] [--assets DIR] [--audio DIR] [--quit-after-frames N]
//              [--screenshot FILE] [--windowed WxH]
// Keys: F11 fullscreen, F3 frame-rate counter, Escape closes what is open (never quits).
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>

#include "ai/ai.h"
#include "frontend/command_line.h"
#include "frontend/game.h"
#include "frontend/runner.h"
#include "platform/sdl/sdl_backend.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "frontend/web.h"
#endif

namespace {

std::filesystem::path WindowedDataFolder(const frontend::Options& o) {
    if (!o.dataDir.empty()) return o.dataDir;
#ifdef __EMSCRIPTEN__
    return frontend::web::kSaveFolder;  // kept in the browser's IndexedDB by the page
#endif
    if (char* pref = SDL_GetPrefPath("Marchlands", "Marchlands")) {
        std::filesystem::path p(pref);
        SDL_free(pref);
        return p;
    }
    return frontend::DefaultHeadlessDataFolder();
}

// A scripted input event into SDL's own queue, so it reaches the game the way the mouse and keyboard
// do. Positions are the picture's pixels, turned into the window's points (a letterboxed picture
// lies below a bar); touches are not sent.
void PushToSdl(const platform::sdl::SdlBackend& backend, const platform::InputEvent& e) {
    using T = platform::InputEvent::Type;
    using platform::Key;
    SDL_Event s{};
    const platform::Vec2 at = backend.PictureToWindow(e.position);
    const int x = static_cast<int>(std::lround(at.x)), y = static_cast<int>(std::lround(at.y));
    switch (e.type) {
        case T::PointerMove:
            s.type = SDL_MOUSEMOTION;
            s.motion.x = x;
            s.motion.y = y;
            break;
        case T::PointerDown:
        case T::PointerUp:
            s.type = e.type == T::PointerDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            s.button.button = SDL_BUTTON_LEFT;
            s.button.state = e.type == T::PointerDown ? SDL_PRESSED : SDL_RELEASED;
            s.button.clicks = 1;
            s.button.x = x;
            s.button.y = y;
            break;
        case T::Wheel:
            s.type = SDL_MOUSEWHEEL;
            s.wheel.preciseY = e.wheel;
            s.wheel.y = static_cast<int>(e.wheel);
            s.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            break;
        case T::KeyDown:
        case T::KeyUp: {
            static const SDL_Keycode keys[] = {SDLK_SPACE, SDLK_1, SDLK_2,   SDLK_3,      SDLK_4,     SDLK_ESCAPE, SDLK_F3,
                                               SDLK_F11,   SDLK_RETURN, SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_TAB};
            const auto k = static_cast<size_t>(e.key);
            if (k >= std::size(keys)) return;
            s.type = e.type == T::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
            s.key.state = e.type == T::KeyDown ? SDL_PRESSED : SDL_RELEASED;
            s.key.keysym.sym = keys[k];
            break;
        }
        default:
            return;
    }
    SDL_PushEvent(&s);
}

const auto gProcessStart = std::chrono::steady_clock::now();

long long MillisecondsSinceStart() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - gProcessStart)
        .count();
}

int RunWindowed(const frontend::Options& o) {
    try {
        const auto data = WindowedDataFolder(o);
        frontend::EnsureFolder(data);
        const uint64_t seed = o.seed.value_or(static_cast<uint64_t>(
            std::chrono::system_clock::now().time_since_epoch().count()));
        const auto assets = frontend::AssetsFolder(o);
#ifndef __EMSCRIPTEN__
        // The art a start draws first, kept from the last start (the browser's folder is synced
        // to its storage as a whole, so it keeps none): what the last first frame read of it is
        // read again while the window opens.
        auto artCache = std::make_unique<platform::sdl::RasterPrefetch>(data / "art cache");
#endif
        auto backendOwner = std::make_unique<platform::sdl::SdlBackend>(
            assets, frontend::AudioFolder(o), "Marchlands", o.windowWidth, o.windowHeight);
        auto& backend = *backendOwner;
#ifndef __EMSCRIPTEN__
        backend.SetArtCacheFolder(data / "art cache", std::move(artCache));
#endif
        auto engineOwner = std::make_unique<platform::Engine>(std::move(backendOwner), seed, data, assets);
        auto& engine = *engineOwner;
        engine.Log(frontend::StartLine(seed, o, data));
        engine.Log("Window ready " + std::to_string(MillisecondsSinceStart()) + " ms after start");
        std::vector<frontend::ScriptCommand> script;
        if (!o.script.empty()) script = frontend::LoadScript(o.script);
        // The run's settings reach every campaign scene as it is built, whichever way it starts.
        if (o.menu) {
            frontend::StartMenu(engine, o.Campaign());
            engine.Log("Menu built " + std::to_string(MillisecondsSinceStart()) + " ms after start");
        } else {
            frontend::StartCampaign(engine, o.map, o.color, o.continueGame, o.IdleWarningOn(), o.difficulty,
                                    o.passiveComputers);
            engine.Log("Campaign built " + std::to_string(MillisecondsSinceStart()) + " ms after start");
        }
        // A screenshot run that looks only at its end (tools/shots_lib.sh) plays the frames before
        // it without drawing them.
        const int drawnAtEnd = o.screenshot.empty() || o.quitAfterFrames <= 0
                                   ? 0 : platform::sdl::SdlBackend::ShotFramesDrawn();
        if (drawnAtEnd > 0) backend.SetDrawing(false);
        if (!script.empty()) {
            // The script plays first, in the window; the frame count below starts after it.
            frontend::ScriptRunner runner(engine, [&backend](const platform::InputEvent& e) { PushToSdl(backend, e); }, o.script);
            // "shot NAME": the frame now (one more frame drawn for it when the run draws only its
            // last ones), beside the final screenshot as <its stem>_NAME.png.
            if (!o.screenshot.empty())
                runner.onShot = [&backend, &engine, &o](const std::string& name) {
                    // A run that draws only its last frames draws one now.
                    if (!backend.WantsDrawList()) {
                        backend.SetDrawing(true);
                        engine.Frame();
                        backend.SetDrawing(false);
                    }
                    std::filesystem::path png = o.screenshot;
                    png.replace_filename(png.stem().string() + "_" + name + ".png");
                    if (!backend.SaveScreenshot(png))
                        std::cerr << "marchlands: " << png.string() << ": the screenshot could not be saved\n";
                };
            runner.Frames(1);
            runner.Run(script);
        }
#ifdef __EMSCRIPTEN__
        // The browser runs the frames from here on; the game outlives this function.
        frontend::web::Run(std::move(engineOwner));
        return 0;
#endif
        for (int frames = 0; !engine.QuitRequested();) {
            if (drawnAtEnd > 0 && o.quitAfterFrames - frames <= drawnAtEnd) backend.SetDrawing(true);
            engine.Frame();
            if (++frames == 1) {
                engine.Log("First frame presented " + std::to_string(MillisecondsSinceStart()) + " ms after start");
                if (std::string refused = frontend::SaveErrorOf(engine); !refused.empty())
                    std::cerr << "marchlands: " << refused << "\n";
            }
            if (o.quitAfterFrames > 0 && frames >= o.quitAfterFrames) break;
        }
        if (!o.screenshot.empty() && !backend.SaveScreenshot(o.screenshot)) {
            std::cerr << "marchlands: " << o.screenshot << ": the screenshot could not be saved\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "marchlands: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = frontend::ParseCommandLine(argc, argv);
    if (parsed.exitCode >= 0) {
        (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.message;
        return parsed.exitCode;
    }
    if (parsed.options.headless) return frontend::RunHeadless(parsed.options, std::cerr);
    return RunWindowed(parsed.options);
}
