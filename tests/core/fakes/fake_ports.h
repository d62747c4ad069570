// Small fakes of the remaining ports: screen size, timers, opacity, pointer queries, stores and
// the overlay's view.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/fakes/recording_surface.h"
#include "core/ports.h"
#include "core/program_state.h"

namespace vornelle::fakes {

// Counts reads; a queue of sizes, when given, is handed out one read at a time (the last one
// repeats), which shows when a size is read.
class FakeScreen final : public ScreenMetrics {
public:
    FakeScreen(int width, int height) : width(width), height(height) {}

    // Widths and heights have a queue and a read counter each, so a test can tell how often, and
    // at which step, either one was asked for.
    int ScreenWidth() const override { return Next(widths, width, widthReads); }
    int ScreenHeight() const override { return Next(heights, height, heightReads); }

    int width;
    int height;
    std::vector<int> widths;
    std::vector<int> heights;
    mutable int widthReads = 0;
    mutable int heightReads = 0;

private:
    // With the queue {800, 1024} the reads give 800, 1024, 1024 and so on. The counter goes up
    // before the queue is looked at, so reads of the fixed size are counted too.
    static int Next(const std::vector<int>& queue, int fixed, int& reads)
    {
        const int index = reads++;
        // This return has to come first: for an empty queue, size() - 1 would wrap round to the
        // largest size_t.
        if (queue.empty()) return fixed;
        return queue[std::min<std::size_t>(static_cast<std::size_t>(index), queue.size() - 1)];
    }
};

template <typename Id>
struct TimerEventOf {
    bool started;
    Id timer;
    int periodMs;
    friend bool operator==(const TimerEventOf&, const TimerEventOf&) = default;
};

template <typename Id>
class FakeTimersOf final : public Timers<Id> {
public:
    std::vector<TimerEventOf<Id>> events;

protected:
    void StartTimer(Id timer, int periodMs) override { events.push_back({true, timer, periodMs}); }
    // A stop has no period and stores 0, so an expected stop must be written {false, timer, 0} to
    // compare equal.
    void StopTimer(Id timer) override { events.push_back({false, timer, 0}); }
};
using TimerEvent = TimerEventOf<OverlayTimer>;
using FakeTimers = FakeTimersOf<OverlayTimer>;
using FakeConsoleTimers = FakeTimersOf<ConsoleTimer>;

class FakeAlpha final : public OverlayAlpha {
public:
    void ApplyOverlayAlpha(int alpha) override { applied.push_back(alpha); }
    std::vector<int> applied;
};

// A slider: writes are limited to its range, and every access is logged.
class FakeSlider final : public IntStore {
public:
    explicit FakeSlider(int maximum = 255) : maximum_(maximum) {}
    int Read() const override
    {
        log.push_back("read");
        return value;
    }
    void Write(int v) override
    {
        // The log keeps the number as asked for, before the limit: with the default maximum,
        // Write(300) logs "write 300" and leaves 255 in value, and Write(-5) leaves 0. A test that
        // sets value directly passes by both the limit and the log.
        log.push_back("write " + std::to_string(v));
        value = v < 0 ? 0 : (v > maximum_ ? maximum_ : v);
    }
    int value = 0;
    mutable std::vector<std::string> log;

private:
    int maximum_;
};

class FakePointer final : public PointerQueries {
public:
    std::optional<Point> CursorPosition() const override
    {
        ++cursorQueries;
        return cursor;
    }
    WindowId WindowAtPoint(Point p) const override
    {
        // The point is only noted. The answer is windowUnderCursor whatever the point, so a test
        // checks pointsAsked to see that the right place was queried.
        pointsAsked.push_back(p);
        return windowUnderCursor;
    }
    std::optional<WindowRect> OuterRectOf(WindowId window) const override
    {
        windowsAsked.push_back(window);
        return rect;
    }

    // Empty until a test sets it, so by default the cursor position can't be had; rect below
    // starts out the same way.
    std::optional<Point> cursor;
    WindowId windowUnderCursor = 0x1234;
    std::optional<WindowRect> rect;
    mutable int cursorQueries = 0;
    mutable std::vector<Point> pointsAsked;
    mutable std::vector<WindowId> windowsAsked;
};

// Records each notification with what the canvas and the state held at that moment.
class FakeView final : public OverlayView, public ModeMarksView {
public:
    // The values are copies taken at the notification, so later drawing or state changes leave
    // earlier events as they were.
    struct Event {
        std::string name;
        std::size_t surfaceOps;
        int patternApplied;
        ModeChecks checks;
    };

    // Only references are kept, so the surface, the state and the checks must outlive the view.
    FakeView(const RecordingSurface& surface, const ProgramState& state, const ModeChecks& checks)
        : surface_(surface), state_(state), checks_(checks)
    {
    }

    void HideSplash() override { Log("HideSplash"); }
    void ModeMarksChanged() override { Log("ModeMarksChanged"); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Event& e : events)
            names.push_back(e.name);
        return names;
    }

    std::vector<Event> events;

private:
    void Log(std::string name)
    {
        // The number of primitives logged so far places the notification within the drawing: 0
        // means it came before the first one, or right after the surface's log was cleared.
        events.push_back({std::move(name), surface_.Ops().size(), state_.patternApplied, checks_});
    }

    const RecordingSurface& surface_;
    const ProgramState& state_;
    const ModeChecks& checks_;
};

}  // namespace vornelle::fakes
