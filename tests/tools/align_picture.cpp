// Draws the README's picture of pixel alignment: the demo game's frame enlarged 3.375 times, once under
// "横向隔行扫描x1" at its fixed rhythm and once under the same mode aligned to the game's rows, each as the
// screen shows it (the pattern black at the locked overlay's opacity over the game). Writes a binary PPM.
//
//   build/native/align_picture pa.ppm
//   convert pa.ppm "(" -clone 0 -crop 270x200+0+40 +repage ")" "(" -clone 0 -crop 270x200+552+40 +repage ")"
//     -delete 0 -filter point -resize 200% -bordercolor white -border 6 +append docs/pixel-align.png
// (one command line: the left half's and the right half's upper left corners, doubled)
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/pixel_alignment.h"
#include "core/scan_pattern.h"
#include "core/fakes/recording_surface.h"
#include "e2e/demo_frame.h"

namespace {

using namespace vornelle;

constexpr double Scale = 3.375;
constexpr int Width = static_cast<int>(demo::screenWidth * Scale);
constexpr int Height = static_cast<int>(demo::screenHeight * Scale);
constexpr int Gap = 12;
constexpr int LockedAlpha = 190;

class Screen final : public ScreenMetrics {
public:
    int ScreenWidth() const override { return Width; }
    int ScreenHeight() const override { return Height; }
};

std::vector<std::uint32_t> Game()
{
    const demo::Pixels frame = demo::DrawGameScreen();
    std::vector<std::uint32_t> game;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            game.push_back(frame[static_cast<int>(y / Scale) * demo::screenWidth + static_cast<int>(x / Scale)]);
    return game;
}

std::uint32_t UnderPattern(std::uint32_t colour)
{
    auto part = [&](int shift) { return ((colour >> shift) & 0xFF) * (255 - LockedAlpha) / 255 << shift; };
    return part(16) | part(8) | part(0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::vector<std::uint32_t> game = Game();
    const std::optional<PixelGrid> grid = DetectPixelGrid({Width, Height, game});
    if (!grid) return 1;
    fakes::RecordingSurface fixed(Width, Height, true), aligned(Width, Height, true);
    RenderScanPattern(ScanMode::HorizontalInterlacedX1, fixed, Screen());
    RenderAlignedScanPattern(ScanMode::HorizontalInterlacedX1, aligned, *grid);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) return 1;
    std::fprintf(out, "P6 %d %d 255\n", 2 * Width + Gap, Height);
    for (int y = 0; y < Height; ++y) {
        auto put = [&](std::uint32_t c) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                          static_cast<unsigned char>(c)};
            std::fwrite(rgb, 1, 3, out);
        };
        for (const fakes::RecordingSurface* side : {&fixed, &aligned}) {
            for (int x = 0; x < Width; ++x) {
                const std::uint32_t colour = game[static_cast<std::size_t>(y) * Width + x];
                put(side->PixelAt(x, y) == Black ? UnderPattern(colour) : colour);
            }
            if (side == &fixed)
                for (int x = 0; x < Gap; ++x)
                    put(0xFFFFFF);
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
