// Writes argv[2] as the REG_SZ value argv[1] under HKEY_LOCAL_MACHINE, and
// stops itself (SIGSTOP) once the new registry file is complete and before it
// is renamed over the old one, so that the test can kill it right there.
#include <signal.h>

#include "settings/registry.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    zu::SetRegistryBeforeRenameHook([] { raise(SIGSTOP); });
    zu::RegistryWriteText(zu::RegistryRoot::LocalMachine, argv[1], argv[2]);
    return 0;
}
