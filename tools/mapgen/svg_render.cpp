// Renders SVG files with the same rasteriser the game uses (SDL2_image) into PNGs, to look at art.
// Build by hand: g++ -O2 tools/mapgen/svg_render.cpp -o /tmp/svg_render $(pkg-config --cflags --libs sdl2 SDL2_image)
// Use: /tmp/svg_render <width px> in.svg out.png [in2.svg out2.png ...]
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "use: %s width in.svg out.png ...\n", argv[0]);
        return 2;
    }
    int width = std::atoi(argv[1]);
    int failures = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        SDL_RWops* rw = SDL_RWFromFile(argv[i], "rb");
        SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, width, 0) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!s || IMG_SavePNG(s, argv[i + 1]) != 0) {
            std::fprintf(stderr, "%s: %s\n", argv[i], IMG_GetError());
            ++failures;
        }
        if (s) SDL_FreeSurface(s);
    }
    return failures ? 1 : 0;
}
