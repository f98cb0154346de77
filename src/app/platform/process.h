// Processes of the same user, found in /proc (and by window title through X11).
#pragma once

#include <string_view>

namespace zu {

// Ends at most one of the program's own processes: one whose executable file
// lies in `directory` (the run directory) and that is the owner of a
// top-level window titled `name` (letter case ignored), else the first whose
// executable file is named `name` (letter case ignored). Processes of other
// programs, and copies of a program elsewhere, are never ended, whatever
// their names or their windows' titles. True when one was ended.
bool EndProcessByName(std::string_view name, std::string_view directory);

// Ends up to `most` of the program's own processes that `most` calls of
// EndProcessByName in a row would end, each at most once, found in one look
// at the windows and one walk through the process list instead of `most`.
// The number ended.
int EndProcessesByName(std::string_view name, std::string_view directory, int most);

// True while a process of this user runs an executable file named `name`
// (letter case ignored) that lies in `directory`.
bool ProcessRuns(std::string_view name, std::string_view directory);

// Ends this process at once with exit code 0, without any clean-up.
[[noreturn]] void EndOwnProcess();

}  // namespace zu
