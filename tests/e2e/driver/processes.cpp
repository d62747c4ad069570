/*
 * Takes one snapshot of the system's processes and walks it once, keeping direct children only,
 * not their own children.
 */
#include "driver/processes.h"

#include <tlhelp32.h>

#include "win/handles.h"

namespace vornelle::e2e {

std::vector<DWORD> ChildProcessesOf(DWORD processId)
{
    std::vector<DWORD> children;
    const win::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return children;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize holds the structure's size.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
        if (entry.th32ParentProcessID == processId) children.push_back(entry.th32ProcessID);
    return children;
}

}  // namespace vornelle::e2e
