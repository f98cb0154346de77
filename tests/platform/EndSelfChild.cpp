// Asks EndProcessByName to end a process named like itself. Exit code 0: it
// refused (it is the only one of that name); being killed means it ended itself.
#include <string>

#include "app/platform/process.h"

int main(int, char** argv) {
    const std::string path = argv[0];
    const auto slash = path.rfind('/');
    return zu::EndProcessByName(path.substr(slash + 1), path.substr(0, slash)) ? 1 : 0;
}
