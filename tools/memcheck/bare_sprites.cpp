// The least a frame of alpha-blended sprites costs: an SDL window and renderer made the way the
// game makes them, one 64x64 soft-edged texture, and QUADS quads of it drawn in one geometry call
// per frame, each sized so that together they cover MPX million pixels. No vsync, no pacing:
// prints the frames per second over SECONDS. tools/bench.sh sets it beside the rendered battle.
//   bare_sprites WIDTHxHEIGHT QUADS MPX [SECONDS]
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    int width = 0, height = 0;
    if (argc < 4 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: bare_sprites WIDTHxHEIGHT QUADS MPX [SECONDS]\n");
        return 2;
    }
    const int quads = std::atoi(argv[2]);
    const double mpx = std::atof(argv[3]);
    const double seconds = argc > 4 ? std::atof(argv[4]) : 3.0;
    if (width < 64 || height < 64 || quads < 1 || quads > 1000000 || !(mpx > 0) || !(seconds > 0)) {
        std::fprintf(stderr, "bare_sprites: arguments out of range\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "bare_sprites: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Window* window = SDL_CreateWindow("bare sprites", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "bare_sprites: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    // A disc fading out to its edge: most of the quad blends, as a figure's art does.
    constexpr int kSide = 64;
    std::vector<Uint32> pixels(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double d = std::hypot(x - kSide / 2 + 0.5, y - kSide / 2 + 0.5) / (kSide / 2);
            const auto a = static_cast<Uint32>(d >= 1 ? 0 : 255 * (1 - d * d));
            pixels[static_cast<size_t>(y * kSide + x)] = (a << 24) | 0x00a08060u;
        }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    if (!texture || SDL_UpdateTexture(texture, nullptr, pixels.data(), kSide * 4) != 0) {
        std::fprintf(stderr, "bare_sprites: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Quads of one size, spread over the screen in a fixed scatter.
    const float side = static_cast<float>(std::sqrt(mpx * 1e6 / quads));
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    vertices.reserve(static_cast<size_t>(quads) * 4);
    indices.reserve(static_cast<size_t>(quads) * 6);
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int q = 0; q < quads; ++q) {
        const float x = static_cast<float>(next() % static_cast<uint32_t>(std::max(1.0f, width - side)));
        const float y = static_cast<float>(next() % static_cast<uint32_t>(std::max(1.0f, height - side)));
        const SDL_Color c{255, 255, 255, 255};
        const int base = static_cast<int>(vertices.size());
        vertices.push_back({{x, y}, c, {0, 0}});
        vertices.push_back({{x + side, y}, c, {1, 0}});
        vertices.push_back({{x + side, y + side}, c, {1, 1}});
        vertices.push_back({{x, y + side}, c, {0, 1}});
        for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    }
    long frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(renderer, 40, 60, 40, 255);
        SDL_RenderClear(renderer);
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
        SDL_RenderPresent(renderer);
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    std::printf("bare_sprites renderer=%s quads=%d Mpx=%.2f fps=%.1f\n", info.name, quads, mpx, frames / elapsed);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
