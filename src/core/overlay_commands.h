// The overlay's place-and-lock commands: smart attach, the two locks and the return. Each is a
// fixed sequence of single writes; the order is part of what the user sees.
#pragma once

#include <cstdint>

#include "core/menu_model.h"
#include "core/messages.h"
#include "core/program_state.h"

namespace vornelle {

// The window system's extended-style bits that the lock adds, by what they do; the values are
// the system's own.
inline constexpr std::uint32_t ClickThroughStyle = 0x20;  // every pixel lets the mouse through
inline constexpr std::uint32_t TopMostStyle = 0x8;
inline constexpr std::uint32_t NoTaskbarButtonStyle = 0x80;
inline constexpr std::uint32_t LayeredStyle = 0x80000;

inline constexpr std::uint32_t LockExtendedStyle =
    ClickThroughStyle | TopMostStyle | NoTaskbarButtonStyle | LayeredStyle;

// The overlay's own writes that these commands put in sequence.
class OverlayControls : public OverlayView {
public:
    enum class Frame { None, Sizable };
    virtual void SetFrame(Frame frame) = 0;
    virtual void SetMenuShown(OverlayMenu menu, bool shown) = 0;
    // Reads the extended style, ORs the bits in and writes it back.
    virtual void AddExtendedStyle(std::uint32_t bits) = 0;
    // Waits until the user presses OK.
    virtual void ShowMessage(const MessageText& message) = 0;
    // Returns once the console has been destroyed.
    virtual void OpenConsole() = 0;
};

struct OverlayCommandContext {
    PatternContext& patterns;
    WindowGeometry& geometry;
    OverlayTimers& timers;
    OverlayControls& controls;
};

void SmartAttach(OverlayCommandContext& context);
void LockCurrentWindow(OverlayCommandContext& context);
void LockFromAttach(OverlayCommandContext& context);
void ReturnFromAttach(OverlayCommandContext& context);

}  // namespace vornelle
