// A pattern surface that records every primitive and can also paint them into a pixel grid, so
// tests can check both the exact calls and the rhythm they produce.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/ports.h"

namespace vornelle::fakes {

enum class OpKind { PenStyle, PenWidth, Clear, Line, Point };

struct SurfaceOp {
    OpKind kind{};
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    Colour colour = 0;
    friend bool operator==(const SurfaceOp&, const SurfaceOp&) = default;
};

SurfaceOp StyleOp(PenStyle style);
SurfaceOp WidthOp(int width);
SurfaceOp ClearOp(int left, int top, int width, int height);
SurfaceOp LineOp(int x1, int y1, int x2, int y2);
SurfaceOp PointOp(int x, int y, Colour colour);

std::string ToString(const SurfaceOp& op);

class RecordingSurface final : public PatternSurface {
public:
    // With rasterise the surface keeps pixels, starting all ColorKey.
    RecordingSurface(int width, int height, bool rasterise = false);

    void SetPenStyle(PenStyle style) override;
    void SetPenWidth(int width) override;
    void ClearRect(int left, int top, int width, int height) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void DrawPoint(int x, int y, Colour colour) override;
    // Kept out of Ops(): counts the calls and remembers how many primitives preceded the last one.
    void FinishDrawing() override
    {
        ++finishes;
        opsBeforeFinish = ops_.size();
    }
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    const std::vector<SurfaceOp>& Ops() const { return ops_; }
    std::vector<SurfaceOp> OpsOf(OpKind kind) const;
    std::size_t Count(OpKind kind) const;
    void ClearLog() { ops_.clear(); }

    int finishes = 0;
    std::size_t opsBeforeFinish = 0;

    Colour PixelAt(int x, int y) const;
    const std::vector<Colour>& Pixels() const { return pixels_; }
    // One character per pixel of a row or column: '#' dark, '.' ColorKey.
    std::string Row(int y, int length) const;
    std::string Column(int x, int length) const;

private:
    void Fill(int x0, int y0, int x1, int y1, Colour colour);

    int width_;
    int height_;
    bool rasterise_;
    PenStyle penStyle_ = PenStyle::Solid;
    int penWidth_ = 1;
    std::vector<SurfaceOp> ops_;
    std::vector<Colour> pixels_;
};

}  // namespace vornelle::fakes
