// The port through which the core reads and writes one top-level window's outer rectangle, one
// field at a time. The limits live here so that every window applies them the same way.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/ports.h"

namespace vornelle {

inline constexpr std::int32_t PositionLimit = 32627;
inline constexpr std::int32_t SizeLimit = 32627;

enum class WindowPlacement : int { Normal = 0, Centred = 1, Minimised = 2, Maximised = 3 };

constexpr std::int32_t LimitPosition(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -PositionLimit, PositionLimit));
}

constexpr std::int32_t LimitSize(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, SizeLimit));
}

constexpr WindowPlacement LimitPlacement(int p)
{
    return static_cast<WindowPlacement>(std::clamp(p, 0, 3));
}

// Where a window of the given outer size stands when centred; quotients truncate toward zero.
constexpr Point CentredOrigin(int screenWidth, int screenHeight, int width, int height)
{
    return {(screenWidth - width) / 2, (screenHeight - height) / 2};
}

// The same on the screen wherever it lies (the overlay's monitor may stand left of or above the
// primary one).
inline Point CentredOnScreen(const ScreenMetrics& screen, int width, int height)
{
    const Point offset = CentredOrigin(screen.ScreenWidth(), screen.ScreenHeight(), width, height);
    return {screen.ScreenLeft() + offset.x, screen.ScreenTop() + offset.y};
}

class WindowGeometry {
public:
    virtual ~WindowGeometry() = default;

    // Each read asks the window afresh.
    virtual std::int32_t GetLeft() const = 0;
    virtual std::int32_t GetTop() const = 0;
    virtual std::int32_t GetWidth() const = 0;
    virtual std::int32_t GetHeight() const = 0;

    // Each write reaches the window at once, also when the value is the current one.
    void SetLeft(std::int64_t v) { WriteLeft(LimitPosition(v)); }
    void SetTop(std::int64_t v) { WriteTop(LimitPosition(v)); }
    void SetWidth(std::int64_t v) { WriteWidth(LimitSize(v)); }
    void SetHeight(std::int64_t v) { WriteHeight(LimitSize(v)); }
    void SetPlacement(int p) { WritePlacement(LimitPlacement(p)); }
    void SetPlacement(WindowPlacement p) { WritePlacement(p); }

protected:
    virtual void WriteLeft(std::int32_t v) = 0;
    virtual void WriteTop(std::int32_t v) = 0;
    virtual void WriteWidth(std::int32_t v) = 0;
    virtual void WriteHeight(std::int32_t v) = 0;
    // A hidden window only records the value.
    virtual void WritePlacement(WindowPlacement p) = 0;
};

}  // namespace vornelle
