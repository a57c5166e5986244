/*
 * Gathers the state of the current scene into one JSON object, and writes text to disk for
 * scripted runs. MakeDump looks up the campaign's components in the scene and reads their fields
 * and labels, while the technology, lord, battle and menu sections come from serializers of their
 * own. What is absent shows in three ways: as null, as an empty array or as a key left out, so a
 * reader of the dump has to allow for each. Writing is a separate step that knows nothing of the
 * JSON.
 */
#include "frontend/dump.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "battle/battle_dump.h"
#include "campaign/army.h"
#include "campaign/cloud.h"
#include "campaign/game_master.h"
#include "campaign/idle_warning.h"
#include "campaign/next_army.h"
#include "campaign/province.h"
#include "campaign/save_notice.h"
#include "campaign/side_menu.h"
#include "encounter/pre_battle_menu.h"
#include "frontend/fps_counter.h"
#include "frontend/menu_dump.h"
#include "lords/lord_dump.h"
#include "lords/lord_global.h"
#include "platform/files.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tech/skill.h"
#include "tech/tech_json.h"

namespace frontend {

using nlohmann::json;

namespace {

// A missing label becomes null, which keeps it apart from a label that is there but empty.
json LabelText(const platform::Label* label) {
    return label ? json(label->PlainText()) : json(nullptr);
}

// Returns an empty string for null; callers that want null in the JSON test the pointer
// themselves.
std::string Name(const platform::Component* c) { return c ? c->gameObject().name : std::string(); }

// The recruitment menu as the player sees it: shown or not, and each button's price label.
json RecruitMenuJson(const campaign::GameMaster& gm) {
    // The two arrays are filled in step, so prices[i] belongs to buttons[i]. Empty slots are
    // skipped in both, which means i need not be the button's index in the campaign's own list.
    json prices = json::array();
    json buttons = json::array();
    for (const auto* b : gm.Parts().Buttons) {
        if (!b) continue;
        auto labels = b->GetComponentsInChildren<platform::Label>(true);
        // The first label found under the button is taken as its price, hidden ones included.
        prices.push_back(labels.empty() ? json(nullptr) : json(labels.front()->text));
        buttons.push_back({{"name", b->name}, {"shown", b->ActiveInHierarchy()}});
    }
    return {{"shown", gm.Parts().MenuRecruit && gm.Parts().MenuRecruit->ActiveInHierarchy()},
            {"prices", std::move(prices)},
            {"buttons", std::move(buttons)}};
}

}  // namespace

json MakeDump(platform::Engine& engine) {
    // nlohmann's json keeps object keys sorted, so the order of the assignments below does not
    // change the output.
    json d = json::object();
    platform::Scene* scene = engine.CurrentScene();
    auto* gm = scene ? scene->FindObjectOfType<campaign::GameMaster>(true) : nullptr;
    // Outside a campaign these keys are left out altogether, unlike the tech and battle sections
    // further down, which are then null.
    if (gm) {
        d["currentPlayer"] = gm->Player;
        d["turn"] = gm->NumTurn;
        d["year"] = LabelText(gm->Parts().TextNumTurn);
        d["treasuries"] = gm->PlayerMoneyList;
        d["statusBar"] = {{"coins", LabelText(gm->Parts().TextCoins)},
                          {"kazna", LabelText(gm->Parts().TextKazna)},
                          {"numProv", LabelText(gm->Parts().TextNumProv)},
                          {"numTurn", LabelText(gm->Parts().TextNumTurn)}};
        // Tested here because Name alone would give "" for no selection, where the dump promises
        // null.
        d["selectedArmy"] = gm->Selection().CurrentArmy ? json(Name(gm->Selection().CurrentArmy)) : json(nullptr);
        d["selectedProvince"] =
            gm->Selection().CurrentProvince ? json(Name(gm->Selection().CurrentProvince)) : json(nullptr);
        d["lines"] = gm->Selection().LineList.size();
        d["gameOver"] = gm->IsGameOver;
        d["recruitMenu"] = RecruitMenuJson(*gm);
        d["sideMenuOpen"] = gm->Parts()._sliderMenu ? gm->Parts()._sliderMenu->IsOpen() : false;
        d["sliderOpen"] = gm->IsSliderOpen;
        d["armiesToMove"] = campaign::ArmiesThatCanMove(*gm).size();
        // The search includes hidden objects, so a hidden button is still reported, with shown
        // false; the key is missing only when the scene has no such component.
        if (const auto* next = scene->FindObjectOfType<campaign::NextArmy>(true))
            d["nextArmy"] = {{"shown", next->gameObject().ActiveInHierarchy()},
                             {"interactable", next->Button && next->Button->interactable},
                             {"allMoved", next->AllMoved && next->AllMoved->ActiveSelf()}};
        // The question is null while the warning is hidden, so text left in its label is not
        // mistaken for a question being asked.
        if (const auto* w = scene->FindObjectOfType<campaign::IdleWarning>(true))
            d["idleWarning"] = {{"enabled", w->Enabled},
                                {"shown", w->IsShown()},
                                {"question", w->IsShown() && w->Text ? json(w->Text->text) : json(nullptr)}};
        d["turnBanner"] = gm->Parts().TurnBanner && gm->Parts().TurnBanner->ActiveSelf() ? json(LabelText(gm->Parts().TextTurnBanner)) : json(nullptr);
        if (const auto* n = scene->FindObjectOfType<campaign::SaveNotice>(true))
            d["saveNotice"] = n->IsShown() ? json(n->Message()) : json(nullptr);
    }
    // The tech records of every player index, and the studied and available nodes of the tree.
    const auto* sm = scene ? scene->FindObjectOfType<tech::SkillManager>(true) : nullptr;
    d["tech"] = sm ? tech::TechToJson(*sm) : json(nullptr);
    d["battle"] = scene ? battle::BattleToJson(*scene) : json(nullptr);
    d["battleMenu"] = scene ? campaign::BattleMenuToJson(*scene) : json(nullptr);
    // Declared outside the scene test so that both keys exist even without a scene, as empty
    // arrays.
    json provinces = json::array();
    json armies = json::array();
    if (scene) {
        // Only the map in play: the other maps are hidden.
        for (auto* p : scene->FindObjectsOfType<campaign::Province>())
            provinces.push_back(
                {{"name", Name(p)}, {"owner", p->PlayerOwn}, {"income", p->MoneyIncome}});
        for (auto* a : scene->FindObjectsOfType<campaign::Army>()) {
            // Dead armies can still be in the scene, so they are left out here; the length of the
            // array is the number of living armies found.
            if (a->IsDead()) continue;
            armies.push_back({{"name", Name(a)},
                              {"owner", a->PlayerOwn},
                              {"province", a->MyProvince ? json(Name(a->MyProvince)) : json(nullptr)},
                              {"units", a->UnitsList},
                              {"moved", a->IsMadeHisMove},
                              {"lord", a->LordGlobal ? lords::LordToJson(*a->LordGlobal) : json(nullptr)},
                              {"star", a->StarObj && a->StarObj->ActiveSelf() && a->StarText ? json(a->StarText->text) : json(nullptr)},
                              {"marching", a->IsMove}});
        }
    }
    d["provinces"] = std::move(provinces);
    d["armies"] = std::move(armies);
    // Without a main camera the key is left out, not set to null.
    if (const auto* cam = engine.MainCamera()) {
        const auto p = cam->gameObject().Position();
        d["camera"] = {{"x", p.x}, {"y", p.y}, {"size", cam->orthoSize}};
    }
    // Searches active objects only, and IsShown is true only when Text is set, which makes reading
    // Text on the next line valid.
    const auto* fps = scene ? scene->FindObjectOfType<FpsCounter>() : nullptr;
    d["fpsCounter"] = fps && fps->IsShown() ? json(fps->Text->text) : json(nullptr);
    d["quitRequested"] = engine.QuitRequested();
    json clouds = json::array();
    if (scene)
        for (const auto* c : scene->FindObjectsOfType<campaign::Cloud>()) {
            const auto p = c->gameObject().Position();
            clouds.push_back({{"x", p.x}, {"y", p.y}, {"speed", c->speed}});
        }
    d["clouds"] = std::move(clouds);
    json sounds = json::array();
    // Scene time in whole milliseconds: enough to tell cues apart, and exact between runs.
    for (const auto& s : engine.SoundsPlayed())
        sounds.push_back({{"clip", s.clip}, {"ms", std::lround(s.time * 1000.0)}});
    d["sounds"] = std::move(sounds);
    d["log"] = engine.LogLines();
    // Comes last and is given the whole object, to which it adds the menus' own entries.
    AddMenusToDump(engine, d);
    return d;
}

void WriteFileAtomically(const std::string& path, const std::string& content) {
    // The platform's atomic write: a unique temporary beside the target, created exclusively,
    // synced, then renamed over it.
    std::string error;
    // The platform call reports failure through its result and the error text; this turns it into
    // an exception reading "path: reason", so a caller cannot overlook a dump that was not
    // written.
    if (!platform::WriteFileAtomic(path, content, &error))
        throw std::runtime_error(path + ": " + error);
}

}  // namespace frontend
