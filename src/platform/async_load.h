#pragma once
// A scene being built in the background (Engine::LoadSceneAsync): its progress and whether it may
// take over once built.
namespace platform {

class AsyncLoad {
public:
    float progress = 0;             // 0..1 (0.9 while waiting for activation, as is customary)
    bool allowSceneActivation = true;
    bool IsDone() const { return done; }
    bool done = false;
};

}  // namespace platform
