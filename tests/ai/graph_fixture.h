#pragma once
// A map reduced to what the computer players read: provinces with owners and neighbours, and
// armies (compositions) standing in them. Nothing ticks; the AI's decisions are called directly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "campaign/army.h"
#include "campaign/province.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"

namespace ai::test {

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<platform::Engine>(
            std::make_unique<platform::HeadlessBackend>(platform::Vec2{640, 480}, 1.0f / 60), 1, "", "");
        engine->SetLogQuiet(true);
        auto& s = engine->NewScene("graph");
        ai = &s.CreateObject("AI").AddComponent<AI>();
        ai->PlayerOwn = 2;
    }
    void TearDown() override { engine.reset(); }

    campaign::Province* Prov(const std::string& name, int owner) {
        auto* p = &engine->CurrentScene()->CreateObject(name).AddComponent<campaign::Province>();
        p->PlayerOwn = owner;
        return p;
    }
    static void Link(campaign::Province* a, campaign::Province* b) {
        a->Neighbours.push_back(b);
        b->Neighbours.push_back(a);
    }
    // An army of `soldiers` infantry standing in `p`, owned by the province's owner.
    campaign::Army* Stand(campaign::Province* p, int soldiers) {
        auto* a = &engine->CurrentScene()->CreateObject("Army").AddComponent<campaign::Army>();
        a->PlayerOwn = p->PlayerOwn;
        a->UnitsList.assign(soldiers, 0);
        a->MyProvince = p;
        p->ArmyList.push_back(a);
        return a;
    }
    int DangerOf(const campaign::Province* p) const {
        for (const auto& [q, v] : ai->DangerNeigList)
            if (q == p) return v;
        ADD_FAILURE() << "no danger value";
        return 0;
    }
    bool Logged(const std::string& line) const {
        for (const auto& l : engine->LogLines())
            if (l == line) return true;
        return false;
    }

    std::unique_ptr<platform::Engine> engine;
    AI* ai = nullptr;
};

}  // namespace ai::test
