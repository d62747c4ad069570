// Failures the program carries on after without telling the user: a debug build still says where one
// happened, with the system's error code, once, at the failing call.
#pragma once

namespace vornelle::win {

// Call right after the failing call, before anything else can change the thread's last error.
void NoteFailure(const wchar_t* what) noexcept;

}  // namespace vornelle::win
