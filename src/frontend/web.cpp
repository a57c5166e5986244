#include "frontend/web.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include <cstdio>
#include <exception>
#include <string>

#include <fmt/format.h>

#include "frontend/crowded_battle.h"
#include "frontend/dump.h"
#include "frontend/runner.h"
#include "frontend/script.h"

namespace frontend::web {

namespace {

struct Page {
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<CrowdedBattle> battle;
    std::string reply;  // the last answer to the page, kept until the next call
    bool failed = false;
};
Page* gPage = nullptr;

void Failed(const std::string& what) {
    gPage->failed = true;
    std::fprintf(stderr, "marchlands: %s\n", what.c_str());
    emscripten_cancel_main_loop();
    EM_ASM({ if (Module.mlFailed) Module.mlFailed(UTF8ToString($0)); }, what.c_str());
}

void Frame() {
    if (gPage->failed) return;
    try {
        if (gPage->battle) gPage->battle->Frame();
        else gPage->engine->Frame();
    } catch (const std::exception& e) {
        Failed(e.what());
        return;
    }
    if (gPage->engine->FrameCount() == 1) EM_ASM({ if (Module.mlFirstFrame) Module.mlFirstFrame(); });
    if (gPage->engine->QuitRequested()) {  // the menu's Quit: a page cannot close itself
        emscripten_cancel_main_loop();
        EM_ASM({ if (Module.mlQuit) Module.mlQuit(); });
    }
}

}  // namespace

void Run(std::unique_ptr<platform::Engine> engine) {
    gPage = new Page{std::move(engine), nullptr, {}, false};  // lives as long as the page
    // 0: at the display's own rate (requestAnimationFrame); false: return now, the loop goes on.
    emscripten_set_main_loop(Frame, 0, false);
}

}  // namespace frontend::web

using frontend::web::gPage;

// What the page asks. Every answer is text that stays valid until the next call.
extern "C" {

// The game's state, as the headless program's --dump writes it (JSON).
EMSCRIPTEN_KEEPALIVE const char* ml_dump() {
    if (!gPage) return "null";
    try {
        gPage->reply = frontend::MakeDump(*gPage->engine).dump();
    } catch (const std::exception& e) {
        gPage->reply = "null";
    }
    return gPage->reply.c_str();
}

// Where a press of a script's "press ..." line would land, as "x y" in canvas pixels, or
// "error: ..." when the target is unknown or cannot be pressed now.
EMSCRIPTEN_KEEPALIVE const char* ml_locate(const char* pressLine) {
    if (!gPage) return "error: not started";
    try {
        const auto commands = frontend::ParseScript(pressLine ? pressLine : "", "page");
        if (commands.size() != 1 || !std::holds_alternative<frontend::PressCommand>(commands[0].cmd))
            throw frontend::ScriptError("page: expected one \"press ...\" line");
        frontend::ScriptRunner runner(*gPage->engine, [](const platform::InputEvent&) {}, "page");
        const platform::Vec2 at = runner.PressPoint(std::get<frontend::PressCommand>(commands[0].cmd));
        gPage->reply = fmt::format("{} {}", at.x, at.y);
    } catch (const std::exception& e) {
        gPage->reply = std::string("error: ") + e.what();
    }
    return gPage->reply.c_str();
}

// Frames run so far (the page divides their count by the time for the frame rate).
EMSCRIPTEN_KEEPALIVE double ml_frames() { return gPage ? static_cast<double>(gPage->engine->FrameCount()) : 0; }

// Replaces the game with a fought battle that keeps `soldiers` on the field, for measuring.
// Returns the soldiers on the field, or -1 when it cannot be built.
EMSCRIPTEN_KEEPALIVE int ml_crowded_battle(int soldiers) {
    if (!gPage) return -1;
    try {
        gPage->battle = std::make_unique<frontend::CrowdedBattle>(*gPage->engine, soldiers);
        return gPage->battle->Soldiers();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "marchlands: %s\n", e.what());
        gPage->battle.reset();
        return -1;
    }
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
