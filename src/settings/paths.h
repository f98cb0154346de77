// The run directory: the folder of the program file, without a trailing "/";
// and where the result pages live.
#pragma once

#include <optional>
#include <string>

namespace zu {

std::string RunDirectory();
// Tests run the program's code from a temporary folder.
void SetRunDirectory(std::string directory);

// Whether this user may create files in the run directory. An installed
// program (under /usr/bin) is not; it then writes no updater file.
bool RunDirectoryWritable();
// Tests, which run as root and may write anywhere, set the answer; nullopt
// asks the file system again.
void SetRunDirectoryWritable(std::optional<bool> writable);

// The folder that holds the result pages' "temp" folder: the run directory
// where the user may write it; otherwise the program's folder in the user's
// runtime folder, $XDG_RUNTIME_DIR/ZuZIvi, or where that is unset
// $XDG_CACHE_HOME/ZuZIvi (~/.cache/ZuZIvi).
std::string PageDirectory();

}  // namespace zu
