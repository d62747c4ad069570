// Bounded waiting that keeps the driver's own message queue moving (the probe replies by sent messages).
#pragma once

#include <chrono>
#include <functional>

namespace vornelle::e2e {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

// Handles every message waiting for the calling thread.
void PumpMessages();

// Pumps and sleeps in short steps for the given time.
void Pause(Milliseconds duration);

// Polls until done() is true or the time is up; returns done()'s last answer.
bool WaitUntil(const std::function<bool()>& done, Milliseconds timeout, Milliseconds step = 15ms);

}  // namespace vornelle::e2e
