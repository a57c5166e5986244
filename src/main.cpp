// The program: a new campaign in a window, or the same game headless driven by a script.
//   marchlands [--map N] [--color K] [--headless --seed S --script FILE --dump FILE]
//              [--data-dir DIR] [--assets DIR] [--audio DIR] [--quit-after-frames N]
//              [--screenshot FILE] [--windowed WxH]
// Keys: F11 fullscreen, F3 frame-rate counter, Escape closes what is open (never quits).
#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>

#include "frontend/command_line.h"
#include "frontend/game.h"
#include "frontend/runner.h"
#include "platform/sdl/sdl_backend.h"

namespace {

std::filesystem::path WindowedDataFolder(const frontend::Options& o) {
    if (!o.dataDir.empty()) return o.dataDir;
    if (char* pref = SDL_GetPrefPath("Marchlands", "Marchlands")) {
        std::filesystem::path p(pref);
        SDL_free(pref);
        return p;
    }
    return frontend::DefaultHeadlessDataFolder();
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
        auto backendOwner = std::make_unique<platform::sdl::SdlBackend>(
            assets, frontend::AudioFolder(o), "Marchlands", o.windowWidth, o.windowHeight);
        auto& backend = *backendOwner;
        platform::Engine engine(std::move(backendOwner), seed, data, assets);
        engine.Log(frontend::StartLine(seed, o, data));
        engine.Log("Window ready " + std::to_string(MillisecondsSinceStart()) + " ms after start");
        frontend::StartCampaign(engine, o.map, o.color);
        engine.Log("Campaign built " + std::to_string(MillisecondsSinceStart()) + " ms after start");
        for (int frames = 0; !engine.QuitRequested();) {
            engine.Frame();
            if (++frames == 1)
                engine.Log("First frame presented " + std::to_string(MillisecondsSinceStart()) + " ms after start");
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
