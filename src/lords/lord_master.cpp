/*
 * Builds the roster object and makes every lord through it. The roster's data supplies names, perk
 * texts, pictures and a prefab carrying the growth factor. New and saved lords share one step that
 * instantiates the record under the roster, then part ways: a new one is named and raised at once,
 * a saved one gets its stored values with no raises.
 */
#include "lords/lord_master.h"

#include "platform/animation.h"
#include "platform/engine.h"

namespace lords {

platform::Prefab MakeLordPrefab(const LordTemplate& tmpl) {
    return [tmpl](platform::GameObject& root) {
        root.name = "Lord";
        root.AddComponent<LordGlobal>().coofIncrease = tmpl.coofIncrease;
    };
}

LordMaster& AddLordMaster(platform::Scene& scene, const LordData& data, platform::GameObject* parent) {
    auto& lm = scene.CreateObject("LordMaster", parent).AddComponent<LordMaster>();
    lm.NameLordList = data.names;
    lm.LordPrefab = MakeLordPrefab(data.lordTemplate);
    for (const PerkData& p : data.perks) {
        lm.SkillDict[p.key] = p.description;
        // Grows the list to fit the key, so perks may come in any order; key 3 arriving first
        // makes four entries, three still empty.
        if (lm.SpriteLordPerk.size() <= static_cast<size_t>(p.key)) lm.SpriteLordPerk.resize(p.key + 1);
        lm.SpriteLordPerk[p.key] = p.picture;
    }
    return lm;
}

LordGlobal& LordMaster::MakeRecord(const std::string& name) {
    auto& obj = scene().Instantiate(LordPrefab ? LordPrefab : MakeLordPrefab({}), gameObject().Position(),
                                    &gameObject(), LordGlobal::ObjectName(name));
    auto* lord = obj.GetComponent<LordGlobal>();
    // A template without the record still yields a lord.
    if (!lord) lord = &obj.AddComponent<LordGlobal>();
    return *lord;
}

LordGlobal& LordMaster::CreateLord(int currentPlayer) {
    std::string name = NameLordList.empty()
                           ? std::string("Lord")
                           : NameLordList[engine().Rng().Range(0, static_cast<int>(NameLordList.size()) - 1)];
    // Prefixed before the record is made, so the scene object and the record carry the same name.
    // A load adds no prefix, since the saved name already has it.
    if (currentPlayer != kHumanPlayer) name = kEnemyPrefix + name;
    LordGlobal& lord = MakeRecord(name);
    lord.SetName(name, currentPlayer);
    return lord;
}

LordGlobal* LordMaster::CreateLordLoad(int playerOwn, const std::string& name, const std::vector<float>& parametrList) {
    // Checked before anything is instantiated, so a refused list leaves no stray object under the
    // roster.
    if (std::string fault = LordGlobal::ParameterListError(parametrList); !fault.empty()) {
        engine().Log("Lord '" + name + "' not restored: its values " + fault);
        return nullptr;
    }
    LordGlobal& lord = MakeRecord(name);
    lord.SetNameAndParametrLoad(name, playerOwn, parametrList);
    return &lord;
}

void LordRecruitButton::Show() {
    if (LordBuyButton) LordBuyButton->SetActive(true);
}

void LordRecruitButton::Hide() {
    if (LordBuyButton) LordBuyButton->SetActive(false);
}

void LordRecruitButton::ShowHideMenu() {
    if (!SubstratRecruitMenu) return;
    auto* animator = SubstratRecruitMenu->GetComponent<platform::Animator>();
    if (!animator) return;
    // Both flags are taken from the state before the flip: a closed menu gets Hide false and Show
    // true, and then counts as open.
    animator->SetBool("Hide", IsOpen);
    animator->SetBool("Show", !IsOpen);
    IsOpen = !IsOpen;
}

}  // namespace lords
