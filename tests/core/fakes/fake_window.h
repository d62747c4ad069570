// A window that answers reads from its own rectangle and records every write together with the
// rectangle right after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "core/window_geometry.h"

namespace vornelle::fakes {

// ToString uses these values as indexes into its list of names; a new field needs its name at the
// same position there.
enum class Field { Left, Top, Width, Height, Placement };

struct GeometryWrite {
    Field field;
    std::int32_t value;
    // The whole rectangle and not just the written side, so a write that also moves something
    // else, as centring does, shows up in a comparison.
    OverlayRect after;
    friend bool operator==(const GeometryWrite&, const GeometryWrite&) = default;
};

std::string ToString(const GeometryWrite& write);

class FakeWindow final : public WindowGeometry {
public:
    explicit FakeWindow(OverlayRect rect = {}, int screenWidth = 1920, int screenHeight = 1080)
        : rect(rect), screenWidth(screenWidth), screenHeight(screenHeight)
    {
    }

    // The getters log each read in reads; a test that looks at rect directly leaves no trace
    // there.
    std::int32_t GetLeft() const override { return Read(Field::Left, rect.left); }
    std::int32_t GetTop() const override { return Read(Field::Top, rect.top); }
    std::int32_t GetWidth() const override { return Read(Field::Width, rect.width); }
    std::int32_t GetHeight() const override { return Read(Field::Height, rect.height); }

    OverlayRect rect;
    int screenWidth;
    int screenHeight;
    // Matters only to a centred placement, which moves the rectangle of a visible window and
    // leaves a hidden one where it is.
    bool visible = true;
    WindowPlacement placement = WindowPlacement::Normal;
    std::vector<GeometryWrite> writes;
    mutable std::vector<Field> reads;

protected:
    // The assignment is evaluated as an argument, before Record copies rect. From
    // (200,150,800,600), WriteLeft(300) therefore records Left, 300 and (300,150,800,600).
    void WriteLeft(std::int32_t v) override { Record(Field::Left, rect.left = v); }
    void WriteTop(std::int32_t v) override { Record(Field::Top, rect.top = v); }
    void WriteWidth(std::int32_t v) override { Record(Field::Width, rect.width = v); }
    void WriteHeight(std::int32_t v) override { Record(Field::Height, rect.height = v); }
    void WritePlacement(WindowPlacement p) override;

private:
    std::int32_t Read(Field field, std::int32_t value) const
    {
        reads.push_back(field);
        return value;
    }
    void Record(Field field, std::int32_t value) { writes.push_back({field, value, rect}); }
};

}  // namespace vornelle::fakes
