/*
 * WaitUntil alternates between handling messages, asking done() and a Pause, which handles
 * messages as well. Window procedures of the calling thread can therefore run between two checks.
 */
#include "driver/wait.h"

#include <windows.h>

namespace vornelle::e2e {

void PumpMessages()
{
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Pause(Milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        PumpMessages();
        const auto left = std::chrono::duration_cast<Milliseconds>(end - std::chrono::steady_clock::now()).count();
        // Wakes early when input arrives. The remaining time is held between 0 and 15 ms, as a
        // negative value would turn into a huge DWORD.
        MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                  static_cast<DWORD>(left < 0    ? 0
                                                     : left > 15 ? 15
                                                                 : left),
                                  QS_ALLINPUT);
    }
}

bool WaitUntil(const std::function<bool()>& done, Milliseconds timeout, Milliseconds step)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        PumpMessages();
        if (done()) return true;
        // One last check, so a condition met just before the deadline still counts.
        if (std::chrono::steady_clock::now() >= end) return done();
        Pause(step);
    }
}

}  // namespace vornelle::e2e
