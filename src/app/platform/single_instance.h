// Only one copy of the program runs per user session.
#pragma once

#include <string>
#include <vector>

namespace zu {

// Where the lock is looked for when XDG_RUNTIME_DIR is not set, in order: a
// folder of this user's own in the temporary folder ($TMPDIR or /tmp),
// "ZuZIvi-<uid>", and "ZuZIvi-instance" in the user's cache folder
// ($XDG_CACHE_HOME or ~/.cache). A folder is used only when it is a real
// folder owned by this user and closed to others (made 0700 when missing), so
// another user who creates the name first cannot keep the program from
// starting.
std::vector<std::string> InstanceLockFolders();

// The lock file the running copy holds: $XDG_RUNTIME_DIR/ZuZIvi.instance.lock
// (when that folder cannot be used, the lock is looked for as without it),
// or instance.lock in the first of InstanceLockFolders().
std::string InstanceLockPath();

// Returns when this process is the only copy; otherwise ends it at once with
// exit code 0 (no clean-up runs, nothing is written). The lock is released by
// the system when the process ends, however it ends. When no lock can be had
// at all, the process runs as the only copy.
void EnsureSingleInstance();

}  // namespace zu
