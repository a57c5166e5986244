#pragma once
// The windowed backend: an SDL2 window and renderer, input from SDL events, drawing of the
// engine's draw lists (SVG sprites, textured lines, rectangles, text) and SDL_mixer sound.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/sdl/sprite_cache.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace platform::sdl {

class SpriteCache;
class PoseCache;
struct PosePart;
class TextCache;
class SdlAudioDevice;

class SdlBackend : public Backend {
public:
    // Opens a resizable, high-DPI window of `width` x `height` points. Art is read from
    // `<assetFolder>/art`, sound clips from `audioFolder`. Throws std::runtime_error with the
    // reason when no window or renderer can be made.
    SdlBackend(std::filesystem::path assetFolder, std::filesystem::path audioFolder, std::string title,
               int width = 1280, int height = 720);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    float BeginFrame(std::vector<InputEvent>& events) override;
    void Present(const DrawList& list) override;
    void PresentAndKeep(DrawList& list) override;
    Vec2 ScreenSize() const override;  // drawable pixels
    AudioDevice& Audio() override { return *audio_; }
    void SetFrameRate(int fps) override;
    void SetFullscreen(bool on) override;
    bool IsFullscreen() const override { return fullscreen_; }
    bool IsHeadless() const override { return false; }
    // Off: frames advance the game without being drawn (nor held back to the frame rate when
    // every frame advances a fixed time), for a screenshot run that only looks at its last frames.
    void SetDrawing(bool on) { drawing_ = on; }
    bool WantsDrawList() const override { return drawing_; }
    // ML_SHOT_DRAW_LAST=N with ML_FRAME_SECONDS set: a screenshot run draws only its last N frames
    // (0: every frame is drawn).
    static int ShotFramesDrawn();

    // Draws the last presented list again and writes it as a PNG of the whole window; false
    // (logged) on failure. Beside it go the same frame drawn without its texts (NAME.behind.png),
    // the texts alone, each in a colour of its own, on black (NAME.mask.png), the same
    // with everything else drawn in black over and under them (NAME.shown.png: the glyphs that show)
    // and every drawn text (NAME.texts.json: its words, colours, inked rectangle, its label's
    // rectangle and its frame's, in window pixels), which tools/textcheck measures.
    bool SaveScreenshot(const std::filesystem::path& path);
    void SetTextFrameLookup(std::function<std::optional<TextFrame>(uint64_t)> lookup) override {
        textFrameOf_ = std::move(lookup);
    }
    // A window taller than wide shows the game letterboxed: a 16:9 picture across its width,
    // centred, with bars above and below. ScreenSize() is that picture's size; pointer positions
    // are given within it.
    static constexpr float kLetterboxAspect = 16.0f / 9.0f;
    Vec2 PictureOrigin() const { return origin_; }
    // A position in the picture as a point of the window (what SDL's mouse events carry).
    Vec2 PictureToWindow(Vec2 p) const { return {(p.x + origin_.x) / pointScale_.x, (p.y + origin_.y) / pointScale_.y}; }
    bool HasSoundDevice() const { return realAudio_; }
    bool HasVsync() const { return vsync_; }
    // SDL's name of the renderer in use ("opengl", "software", ...).
    const char* RendererName() const { return rendererName_; }
    // Art still being rasterised for the sizes asked for (stand-ins are drawn meanwhile).
    bool ArtPending() const override;
    void SetScreenCovered(bool covered) override;
    size_t AtlasPages() const;  // atlas pages of small rasters in use
    // Figures (SortingGroups with onePicture) drawn as one cached picture each, where the
    // renderer can (on by default; off with SetBatching(false) and on the software renderer).
    void SetPictures(bool on) { pictures_ = on; }
    const PoseCache* Poses() const { return poses_.get(); }
    // Keeps the small rasters a start makes at once in `folder`, for the next start to read
    // back (SpriteCache::SetDiskCache); empty: none.
    // `prefetch` (started on the folder before the window opened) hands the first frame what it
    // read of the folder.
    void SetArtCacheFolder(const std::filesystem::path& folder, std::unique_ptr<RasterPrefetch> prefetch = nullptr);
    // The plain way of drawing, for comparison: one copy per sprite piece, every raster in a
    // texture of its own (drops the cached art). Batching stays off on the software renderer.
    void SetBatching(bool on);

    // What the last drawn frame cost: draw items given, textured or filled quads drawn, and the
    // draw calls handed to the renderer for them.
    struct Stats {
        size_t items = 0, quads = 0, calls = 0;
        size_t pictures = 0;  // figures drawn as one cached picture each
        double pixels = 0;  // screen pixels covered by the textured quads, overlaps counted each time
    };
    const Stats& LastStats() const { return stats_; }

private:
    void Draw(const DrawList& list);
    void DrawSprite(const DrawItem& item);
    // The figure of items [first, last) (one SortingGroup block) as its cached picture; false
    // when it has none yet (then its parts are drawn one by one).
    bool DrawPicture(const std::vector<DrawItem>& items, size_t first, size_t last);
    void DrawLine(const DrawItem& item);
    void DrawRect(const DrawItem& item);
    void DrawText(const DrawItem& item);
    void DrawMissing(float x, float y, float w, float h);
    void SetClip(const DrawItem& item);
    void UpdateSize();
    Vec2 PointToPixel(float x, float y) const;
    void Pace();
    void DrawQuadStrip(SDL_Texture* texture);
    // Textured quads of one texture and blend mode are gathered and drawn in one call, so the
    // rig parts of a whole army (one atlas page) cost one draw call. Anything else drawn, a clip
    // change or another texture flushes what is gathered first, so the order never changes.
    void Batch(SDL_Texture* texture, int blend, const SDL_FPoint (&corners)[4], float u0, float v0, float u1, float v1,
               SDL_Color color);
    void Flush();
    void Shutdown();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SpriteCache> sprites_;
    std::unique_ptr<PoseCache> poses_;
    std::vector<PosePart> poseParts_;  // reused
    std::unique_ptr<TextCache> texts_;
    std::unique_ptr<AudioDevice> audio_;
    SdlAudioDevice* mixer_ = nullptr;  // audio_ when it is the real device
    std::filesystem::path assets_;
    DrawList last_;
    bool presented_ = false;
    bool drawing_ = true;
    // Camera of the list being drawn.
    Vec2 camCenter_{};
    float camOrtho_ = 5;
    Vec2 pixels_{1, 1};   // drawable size
    Vec2 pointScale_{1, 1};  // drawable pixels per window point
    Vec2 output_{1, 1};      // the whole drawable, bars included
    Vec2 origin_{};          // top-left of the picture within the drawable
    bool clipOn_ = false;
    // Screenshots: a pass without texts (what lies behind them), and one that notes each text.
    struct TextRecord;
    bool skipTexts_ = false;
    bool textMask_ = false;  // only the texts, each in its own colour on black: where their glyphs lie
    bool maskShapes_ = false;  // the mask with everything else drawn too (in black): the glyphs that show
    int textIndex_ = 0;      // texts drawn so far in this frame
    std::vector<TextRecord>* textRecords_ = nullptr;
    std::function<std::optional<TextFrame>(uint64_t)> textFrameOf_;
    bool fullscreen_ = false, vsync_ = false, realAudio_ = false;
    bool paceAnyway_ = false;  // vsync is claimed but frames run far faster than asked
    int fps_ = 60;
    float fixedStep_ = 0;  // > 0: the time every frame advances (ML_FRAME_SECONDS)
    // ML_MEMORY_REPORT=1: the resident size is read after every frame, and what the caches and
    // the allocator held at its highest is printed at the end.
    struct MemorySample {
        size_t rss = 0, art = 0, pages = 0, labels = 0, fonts = 0, audio = 0, poses = 0;
        size_t mallocUsed = 0, mallocFree = 0;  // heap bytes in use, and held free in the arenas
    };
    static constexpr int kTrimFrames = 60;
    static constexpr size_t kTrimFreedBytes = 8u << 20;
    int framesSinceTrim_ = 0;
    size_t freedSinceTrim_ = 0;
    double longestTrim_ = 0;  // seconds
    bool memoryReport_ = false;
    MemorySample memoryPeak_{};
    void SampleMemory();
    const char* rendererName_ = "";
    Stats stats_{};
    uint64_t lastFrame_ = 0, deadline_ = 0;
    std::vector<float> recent_;  // recent frame durations, for the vsync check
    std::vector<SpriteCache::Piece> pieces_;  // reused
    std::vector<SDL_Vertex> verts_;  // reused geometry buffers
    std::vector<int> indices_;
    bool batching_ = true;  // false on the software renderer, whose geometry is not filtered
    bool pictures_ = true;
    SDL_Texture* batchTexture_ = nullptr;
    int batchBlend_ = 0;
    std::vector<SDL_Vertex> batchVerts_;
    std::vector<int> batchIndices_;
};

}  // namespace platform::sdl
