// The least a window of the game's size costs: an SDL window, a renderer made the way the game
// makes it, and one screen-sized texture drawn every frame. tools/memcheck.sh compares the
// game's peak memory with this program's; bench_startup times its first frame.
//   bare_window [WIDTHxHEIGHT] [FRAMES]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    int width = 1920, height = 1080, frames = 120;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: bare_window [WIDTHxHEIGHT] [FRAMES]\n");
        return 2;
    }
    if (argc > 2) frames = std::atoi(argv[2]);
    if (width < 64 || height < 64 || width > 16384 || height > 16384 || frames < 1) {
        std::fprintf(stderr, "bare_window: size or frame count out of range\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    int pw = width, ph = height;
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    // A gradient, uploaded once, as the game uploads its rasters.
    std::vector<Uint32> pixels(static_cast<size_t>(pw) * static_cast<size_t>(ph));
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(pw) + static_cast<size_t>(x)] =
                0xff000000u | (static_cast<Uint32>(x * 255 / pw) << 16) | (static_cast<Uint32>(y * 255 / ph) << 8);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pw, ph);
    if (!texture || SDL_UpdateTexture(texture, nullptr, pixels.data(), pw * 4) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<Uint32>().swap(pixels);
    for (int i = 0; i < frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        if (i == 0) std::fputs("First frame presented\n", stderr);  // bench_startup waits for this line
        SDL_Delay(1);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
