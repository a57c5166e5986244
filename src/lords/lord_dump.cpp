/*
 * Turns one lord's fields into a JSON object; the stats come raw from StatByIndex under their
 * kStatNames, so the bases and tech bonuses that ParamGetByIndex adds for the menu are left out.
 */
#include "lords/lord_dump.h"

#include "lords/lord_global.h"

namespace lords {

nlohmann::json LordToJson(const LordGlobal& lord) {
    nlohmann::json stats = nlohmann::json::object();
    for (int i = 0; i < kStatCount; ++i) stats[kStatNames[i]] = lord.StatByIndex(i);
    return {
        {"name", lord.NameLord},
        {"owner", lord.PlayerOwn},
        {"level", lord.ExpirenceLvl},
        {"experience", lord.ExpirenceNow},
        {"experienceMax", lord.ExpirenceMax},
        {"oldExperienceMax", lord.OldExpirenceMax},
        {"sumExperienceMax", lord.SumExpirMax},
        {"coofIncrease", lord.coofIncrease},
        {"counting", lord.IsCounting()},
        {"stats", std::move(stats)},
    };
}

}  // namespace lords
