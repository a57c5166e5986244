#pragma once
// The bounds index of a scene's colliders: the scene owns it and tells it of colliders added or
// shown; the physics queries (physics.cpp) build and read it.
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace platform {

class Collider2D;
class Physics2D;
class Scene;

// Owned by the Scene, rebuilt once per query epoch.
class ColliderIndex {
public:
    void Invalidate() { built_ = false; }
    void NoteAdded(Collider2D* c) {
        if (built_) extras_.push_back(c);
    }

private:
    friend class Physics2D;
    struct Entry {
        float minX, maxX;
        uint32_t collider;
    };
    struct Band {
        std::vector<Entry> entries;  // by minX
        float maxWidth = 0;
    };
    bool built_ = false;
    uint64_t epoch_ = 0;
    std::vector<Collider2D*> colliders_;
    std::vector<Band> bands_;
    std::vector<Collider2D*> extras_;  // added since the build
    std::vector<Rect> rects_;          // scratch of the build
    float y0_ = 0, bandHeight_ = 1;
    Rect world_{};
    void Build(const Scene& scene);
    int BandOf(float y) const;
};

}  // namespace platform
