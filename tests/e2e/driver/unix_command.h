// Unix programs started from a test under Wine, for what only the Linux side can do.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "driver/wait.h"

namespace vornelle::e2e {

// The Unix path of a Windows path under Wine; empty elsewhere.
std::string UnixPath(const std::filesystem::path& windowsPath);

// Runs a shell command and gives its exit status, or nothing when it could not be started or did not end in time.
std::optional<int> RunUnixCommand(const std::string& command, Milliseconds timeout = 10s);

}  // namespace vornelle::e2e
