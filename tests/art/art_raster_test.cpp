// The generated art rasterises with the game's own rasteriser and is not blank.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Searches four folders at every depth but takes from fx only files lying directly in it whose
// names start with purchase. A missing folder throws, which fails the test.
std::vector<fs::path> OurArt() {
    const fs::path art = fs::path(ML_TEST_DATA_DIR) / "art";
    std::vector<fs::path> files;
    for (const char* folder : {"units", "skills", "menus", "lords"})
        for (const auto& e : fs::recursive_directory_iterator(art / folder))
            if (e.path().extension() == ".svg") files.push_back(e.path());
    for (const auto& e : fs::directory_iterator(art / "fx"))
        if (e.path().filename().string().rfind("purchase", 0) == 0) files.push_back(e.path());
    return files;
}

// Share of pixels that are not fully transparent.
double Covered(SDL_Surface* s) {
    // RGBA32 puts the alpha in the fourth byte of a pixel on any byte order, which the 4 * x + 3
    // below relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    long covered = 0;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) covered += row[4 * x + 3] > 0;
    }
    double share = static_cast<double>(covered) / (rgba->w * rgba->h);
    SDL_FreeSurface(rgba);
    return share;
}

TEST(ArtRaster, EveryPictureDrawsSomething) {
    const auto files = OurArt();
    // An almost empty list would let the loop pass with next to nothing drawn.
    ASSERT_GT(files.size(), 100u);
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        SDL_RWops* rw = SDL_RWFromFile(f.string().c_str(), "rb");
        ASSERT_NE(rw, nullptr);
        // Height 0 lets the library derive it from the picture's proportions.
        SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 64, 0);
        SDL_RWclose(rw);
        ASSERT_NE(s, nullptr) << IMG_GetError();
        EXPECT_GT(s->w, 0);
        // For a picture 64 by 64 this asks for at least 82 of 4096 pixels.
        EXPECT_GT(Covered(s), 0.02);
        SDL_FreeSurface(s);
    }
}

}  // namespace
