/*
 * Keeps a deployment box in step with the reserve and the morale of the human side. Set-up calls
 * SetSprite and then SetValue, which store the type, count and price; from then on FixedUpdate
 * passes the controller's morale to Refresh, which chooses between the open box and the grey pane
 * and moves the price bar. The little icon follows both the count and the pane. ShowBar has to run
 * before ShowExpaUp, because it stores the slider and the starting experience of the forecast.
 */
#include "battle/deploy_box.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_kartateka.h"
#include "battle/morale.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "lords/lord_global.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/ui.h"

namespace battle {

namespace {
constexpr int kLordCode = 3;
constexpr platform::Color kSelectedFrame{1, 0, 0, 1};

void Show(platform::GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}
platform::Slider* SliderOn(platform::GameObject* o) { return o ? o->GetComponent<platform::Slider>() : nullptr; }

// A price or a morale value as a plain decimal: whole values without a fraction.
std::string Plain(float v) {
    if (std::floor(v) == v) return std::to_string(static_cast<long long>(v));
    std::string s = std::to_string(v);
    // to_string writes six decimals, so 2.5 comes as 2.500000 and is cut back to 2.5. A fraction
    // too small for six decimals leaves a bare dot for the next line to drop: 0.0000001 becomes
    // "0." and then "0".
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
}  // namespace

// ---- the price bar

void SliderMoraleWarrior::Start() {
    if (!_tm) _tm = scene().FindObjectOfType<TacticMaster>(true);
}

void SliderMoraleWarrior::MakeStartVal(int nowMorale, int costMorale) {
    const bool coloured = Setup && Setup->HasColor(1);
    if (ImageSlider && coloured) ImageSlider->color = Setup->ColorOf(1);
    if (MySlider && coloured) MySlider->fillColor = Setup->ColorOf(1);
    // A price of zero would leave the bar without a range, so its top is then 1.
    MaxValue = costMorale == 0 ? 1 : costMorale;
    if (!MySlider) return;
    MySlider->maxValue = static_cast<float>(MaxValue);
    MySlider->value = std::clamp(static_cast<float>(nowMorale), MySlider->minValue, MySlider->maxValue);
}

void SliderMoraleWarrior::RefreshValue(int value) {
    if (MySlider) MySlider->value = static_cast<float>(std::clamp(value, 0, MaxValue));
}

void SliderMoraleWarrior::RefreshValue3() {
    if (MySlider) MySlider->value = static_cast<float>(MaxValue);
}

// ---- the box

TacticMaster* BoxSettingTactic::Master() {
    if (!_tm) _tm = scene().FindObjectOfType<TacticMaster>(true);
    return _tm;
}

void BoxSettingTactic::Start() { Master(); }

void BoxSettingTactic::SetValue(int value, int inx, float moraleCost) {
    // Switched on first, because RefreshText hides the icon at a count of zero but does not bring
    // it back.
    Show(LittleIcon, true);
    Value = value;
    Index = inx;
    MoraleCost = moraleCost;
    RefreshText();
    if (!SliderMoraleWarrior) return;
    platform::GameObject* priceGroup = SliderText ? SliderText->gameObject().Parent() : nullptr;
    // Shown before the lord test below: a box that held the lord in one battle may hold a priced
    // type in the next.
    Show(priceGroup, true);
    // The bar works in whole points while the text keeps the fraction: at a price of 12.5 the bar
    // ends at 12 and a covered price reads 12/12.5.
    const int c = static_cast<int>(std::trunc(moraleCost));
    SliderMoraleWarrior->MakeStartVal(c, c);
    if (Index == kLordCode) Show(priceGroup, false);
}

void BoxSettingTactic::SetSprite(const std::string& mySprite) {
    Master();
    if (auto* img = BigIconObj ? BigIconObj->GetComponent<platform::Image>() : nullptr) img->sprite = mySprite;
    Show(LittleIcon, false);
    if (auto* img = LittleIcon ? LittleIcon->GetComponent<platform::Image>() : nullptr) img->sprite = mySprite;
}

void BoxSettingTactic::RefreshText() {
    if (TextValue) TextValue->text = std::to_string(Value);
    if (Value <= 0) Show(LittleIcon, false);
}

void BoxSettingTactic::PressButton() {
    SetSelected();
    TacticMaster* tm = Master();
    if (tm && tm->Parts().SoundKartateka && !tm->Parts().SoundKartateka->PanelWarrior.empty() && tm->Parts().SoundKartateka->PanelWarrior[0])
        tm->Parts().SoundKartateka->PanelWarrior[0]->Play();
}

void BoxSettingTactic::SetSelected() {
    if (AnimatorSelect) {
        AnimatorSelect->SetTrigger("Select");
        AnimatorSelect->SetBool("Selected", true);
    }
    IsSelected = true;
    if (TacticMaster* tm = Master()) tm->ButtonEnabled(this);
    if (FrameImage) {
        FrameImage->sprite = Framesprite[1];
        FrameImage->color = kSelectedFrame;
    }
}

void BoxSettingTactic::UnSelected() {
    IsSelected = false;
    if (AnimatorSelect) AnimatorSelect->SetBool("Selected", false);
    if (FrameImage) {
        FrameImage->sprite = Framesprite[0];
        FrameImage->color = platform::Color::White();
    }
}

int BoxSettingTactic::DecrementArmy(int i) {
    Value -= i;
    RefreshText();
    return i;
}

void BoxSettingTactic::IncreamentArmy(int val) {
    Value += val;
    RefreshText();
}

void BoxSettingTactic::ShowBar() {
    Show(HealthBarLord, true);
    Show(Expa, true);
    _expaSlider = SliderOn(ExpaBarLord);
    TacticMaster* tm = Master();
    const lords::LordGlobal* lord = tm && tm->MyArmy ? tm->MyArmy->LordGlobal : nullptr;
    // The experience at set-up stays the base of every forecast, so ShowExpaUp must be given the
    // whole amount earned since then, not the latest gain.
    _expaTot = lord ? lord->ExpirenceNow : 0;
    CloudyDisabled();
}

void BoxSettingTactic::HideBar() {
    Show(HealthBarLord, false);
    Show(Expa, false);
}

void BoxSettingTactic::SetValBoxLord(float val) {
    if (auto* s = SliderOn(HealthBarLord)) s->value = std::clamp(val, s->minValue, s->maxValue);
    if (val <= 0) CloudyEnabled("Died");
}

void BoxSettingTactic::ShowExpaUp(float experienceEarned) {
    TacticMaster* tm = Master();
    const lords::LordGlobal* lord = tm && tm->MyArmy ? tm->MyArmy->LordGlobal : nullptr;
    if (!lord) return;
    float h = lord->SumExpirMax;
    const float e = lord->ExpirenceMax, f = lord->coofIncrease;
    int l = lord->ExpirenceLvl;
    float x = _expaTot + experienceEarned;
    // A threshold that cannot grow would never let the count end.
    if (h <= 0 || e * f <= 0) return;
    // Each level passed costs its threshold and raises the next one by the same step. With 80 in
    // hand, 250 earned, a threshold of 100 and a step of 100, 330 drops to 230 and then to 30: two
    // levels gained, and the bar shows 30 of 300. The lord himself is not changed.
    while (x >= h) {
        x -= h;
        h += e * f;
        l += 1;
    }
    if (_expaSlider) {
        _expaSlider->maxValue = h;
        _expaSlider->value = std::clamp(x, _expaSlider->minValue, h);
    }
    if (LevelLord) LevelLord->text = std::to_string(l);
}

void BoxSettingTactic::RefreshSliderAndText(int nowMorale) {
    if (SliderText) SliderText->text = std::to_string(nowMorale) + "/" + Plain(MoraleCost);
    if (SliderMoraleWarrior) SliderMoraleWarrior->RefreshValue(nowMorale);
}

void BoxSettingTactic::CloudyEnabled(const std::string& wordGlass) {
    Show(LittleIcon, false);
    if (CloudyGlass)
        if (auto* label = CloudyGlass->GetComponentInChildren<platform::Label>()) label->text = wordGlass;
    Show(CloudyGlass, true);
    IsGlass = true;
}

void BoxSettingTactic::CloudyDisabled() {
    // The icon returns only while soldiers are left, so uncovering an empty box does not show it.
    if (Value > 0) Show(LittleIcon, true);
    Show(CloudyGlass, false);
    IsGlass = false;
}

std::string BoxSettingTactic::GlassWord() const {
    // The label keeps its last word after the pane is hidden, so the flag decides whether that
    // word counts.
    if (!IsGlass || !CloudyGlass) return {};
    auto* label = CloudyGlass->GetComponentInChildren<platform::Label>();
    return label ? label->text : std::string();
}

void BoxSettingTactic::Refresh(float m) {
    // Morale is judged first and the count second, so a box with a price bar and no soldiers ends
    // as "Empty" even when the morale would pay for it. At a price of 12 with soldiers left, a
    // morale of 8 covers the box and shows 8/12, while 20 opens it and shows 12/12. The lord's box
    // skips the price test, and its bar is kept full.
    if (Index != kLordCode) {
        if (m >= MoraleCost)
            CloudyDisabled();
        else if (Value > 0)
            CloudyEnabled("Morale");
    }
    if (!SliderMoraleWarrior) return;
    if (Value <= 0) {
        CloudyEnabled("Empty");
        RefreshSliderAndText(0);
        return;
    }
    if (Index == kLordCode) {
        CloudyDisabled();
        SliderMoraleWarrior->RefreshValue3();
        return;
    }
    const float k = std::clamp(std::trunc(m), 0.0f, MoraleCost);
    RefreshSliderAndText(static_cast<int>(k));
}

void BoxSettingTactic::FixedUpdate(float /*dt*/) {
    TacticMaster* tm = Master();
    if (!tm || !tm->Parts().MyMoraleScrpt || !gameObject().ActiveInHierarchy()) return;
    Refresh(tm->Parts().MyMoraleScrpt->MoraleVal);
}

}  // namespace battle
