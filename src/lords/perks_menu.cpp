/*
 * Runs the screen after a battle: StartPerksMenu turns soldier numbers into experience and hands
 * it to the lord, whose count calls back into UpdateScore, ReturningHandling and ShowPerks. A
 * pressed card goes through HidePerksAndToApplyChoose to the lord, which may make the next offer
 * at once. _isPerkActive marks an unanswered offer and keeps the OK button from closing the menu.
 * PerksMenuToJson reads the open menu's widgets for a snapshot.
 */
#include "lords/perks_menu.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "lords/lord_global.h"
#include "lords/lord_master.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace lords {

namespace {
constexpr float kAttackFactor = 1.35f;
constexpr float kDefenceFactor = 1.4f;
constexpr float kMinBattleExp = 1;
constexpr float kMaxBattleExp = 1000;
}  // namespace

// Weighs enemy numbers against one's own: 20 enemies and 15 soldiers give 20 x 1.35 - 15 = 12 in
// attack and 20 x 1.4 - 15 = 13 in defence. With 5 enemies against 20 soldiers the result is
// negative and is raised to 1.
float BattleExperience(int enemySoldiers, int mySoldiers, bool isAttack) {
    const float e = static_cast<float>(enemySoldiers) * (isAttack ? kAttackFactor : kDefenceFactor) -
                    static_cast<float>(mySoldiers);
    return std::clamp(e, kMinBattleExp, kMaxBattleExp);
}

// ---- Perk

void Perk::SetPerk(int inx, const std::string& title, float modif) {
    Title = title;
    Index = inx;
    ModifVal = modif;
    if (TitleText) TitleText->text = title;
    if (Picture && LM && inx >= 0 && inx < static_cast<int>(LM->SpriteLordPerk.size()))
        Picture->sprite = LM->SpriteLordPerk[inx];
}

void Perk::PressButton() {
    if (!Menu || !gameObject().ActiveInHierarchy()) return;
    // Index and ModifVal are passed by value, which matters because the call may refill this same
    // card with the next offer before it returns.
    Menu->HidePerksAndToApplyChoose(Index, ModifVal);
    if (PressPerkSound) PressPerkSound();
}

// ---- PerksMenu

bool PerksMenu::IsOpen() const { return Root()->ActiveInHierarchy(); }

void PerksMenu::StartPerksMenu() {
    const PerksBattle battle = TM ? TM() : PerksBattle{};
    LG = battle.Lord;
    if (!LG) {
        // Nothing to show: straight back to the map.
        if (CallSetOffTacticMap) CallSetOffTacticMap();
        return;
    }
    if (AlertFrame) AlertFrame->gameObject().SetActive(false);
    for (Perk* p : PerkList)
        if (p) p->gameObject().SetActive(false);
    _isPerkActive = false;
    Root()->SetActive(true);
    if (LordName) LordName->text = LG->NameLord;
    UpdateLevelAndMax(LG->ExpirenceLvl, LG->ExpirenceMax);
    UpdateScore(LG->ExpirenceNow, LG->ExpirenceNow - LG->OldExpirenceMax);
    LG->ShowAllStats();
    const float e = BattleExperience(battle.EnemySoldiers, battle.MySoldiers, battle.IsAttack);
    engine().Log(fmt::format("PerksMenu exp {:.2f} + {:.2f}", e, battle.LordExpEarned));
    // Comes last because the lines above show the lord as it was before the battle, and the count
    // moves on from there.
    LG->CheckExpaMyLord(e + battle.LordExpEarned);
}

void PerksMenu::UpdateLevelAndMax(int level, float maxVal) {
    if (Slider) Slider->maxValue = maxVal;
    if (LevelText) LevelText->text = "Level " + std::to_string(level);
}

void PerksMenu::UpdateScore(float scoreText, float scoreSlider) {
    if (Slider) Slider->value = scoreSlider;
    if (ScoreText) ScoreText->text = fmt::format("{:.1f}", scoreText);
}

void PerksMenu::ReturningHandling(int reta, float remaind) {
    // ScoreRun passes 1 after a level and 0 when it simply reached its target. After a level the
    // bar takes the new span and the remainder starts another count, so several levels follow one
    // another.
    if (reta <= 0 || !LG) return;
    UpdateLevelAndMax(LG->ExpirenceLvl, LG->ExpirenceMax);
    LG->CheckExpaMyLord(remaind);
}

void PerksMenu::ShowPerks(int posInList, int inxSkill, const std::string& descr, float modifVal) {
    _isPerkActive = true;
    if (posInList < 0 || posInList >= static_cast<int>(PerkList.size()) || !PerkList[posInList]) return;
    Perk* perk = PerkList[posInList];
    perk->gameObject().SetActive(true);
    perk->SetPerk(inxSkill, descr, modifVal);
}

void PerksMenu::HidePerksAndToApplyChoose(int inx, float boost) {
    if (!_isPerkActive) return;  // an offer answered once
    // The flag is cleared and the cards are hidden before the next offer, because InicialPerks
    // below shows cards and sets the flag again through ShowPerks.
    _isPerkActive = false;
    for (Perk* p : PerkList)
        if (p) p->gameObject().SetActive(false);
    if (!LG) return;
    LG->PerkWithButtonBoost(inx, boost);
    if (LG->CntPerks >= 1) {
        LG->InicialPerks();
    } else {
        // Every level so far has had its choice: a level the count still reaches offers its own.
        LG->_isPerk = false;
    }
}

void PerksMenu::PerksPressOk() {
    if (!IsOpen()) return;
    if (_isPerkActive) {
        // Ends a fade already running, so repeated presses restart the blink instead of leaving
        // two fades changing one alpha.
        StopAllCoroutines();
        StartCoroutine(FrameBlink());
        return;
    }
    StopAllCoroutines();
    if (AlertFrame) AlertFrame->gameObject().SetActive(false);
    Root()->SetActive(false);
    if (CallSetOffTacticMap) CallSetOffTacticMap();
}

float PerksMenu::AlertAlpha() const {
    return AlertFrame && AlertFrame->gameObject().ActiveInHierarchy() ? AlertFrame->color.a : 0.0f;
}

platform::Co PerksMenu::FrameBlink() {
    if (!AlertFrame) co_return;
    AlertFrame->gameObject().SetActive(true);
    AlertFrame->color.a = 1;
    float i = 1;
    for (;;) {
        co_await platform::NextFrame{};
        const float dt = engine().FrameDuration();
        i -= dt;
        if (i <= 0) {
            AlertFrame->gameObject().SetActive(false);
            AlertFrame->color.a = 0;
            co_return;
        }
        // Below one half the fade runs twice as fast, since dt is taken off a second time. That
        // extra step can go under 0, so the alpha is held at 0 until the next frame ends the
        // blink.
        if (i < 0.5f) i -= dt;
        AlertFrame->color.a = std::max(i, 0.0f);
    }
}

// ---- snapshot

nlohmann::json PerksMenuToJson(const platform::Scene& scene) {
    using nlohmann::json;
    const PerksMenu* m = scene.FindObjectOfType<PerksMenu>(true);
    if (!m || !m->IsOpen()) return nullptr;
    auto text = [](const platform::Label* l) { return l ? json(l->text) : json(nullptr); };
    // A float 0.3 widened to double reads about 0.30000001; rounding to three decimals in double
    // gives 0.3 in the output.
    auto round = [](float v) { return std::round(static_cast<double>(v) * 1000) / 1000; };
    json offers = json::array();
    for (const Perk* p : m->PerkList)
        if (p && p->gameObject().ActiveInHierarchy())
            offers.push_back({{"key", p->Index},
                              {"title", text(p->TitleText)},
                              {"amount", round(p->ModifVal)},
                              {"picture", p->Picture ? json(p->Picture->sprite) : json(nullptr)}});
    json stats = json::array();
    for (const StatLine& line : m->StatsList) stats.push_back({{"value", text(line.Value)}, {"increment", text(line.Increment)}});
    json d;
    d["level"] = text(m->LevelText);
    d["experience"] = text(m->ScoreText);
    d["bar"] = m->Slider ? json{{"value", round(m->Slider->value)}, {"max", round(m->Slider->maxValue)}} : json(nullptr);
    d["offerWaiting"] = m->_isPerkActive;
    d["offers"] = std::move(offers);
    d["stats"] = std::move(stats);
    d["alertShown"] = m->AlertFrame && m->AlertFrame->gameObject().ActiveInHierarchy();
    d["counting"] = m->LG && m->LG->IsCounting();
    d["lord"] = m->LG ? json(m->LG->NameLord) : json(nullptr);
    return d;
}

}  // namespace lords
