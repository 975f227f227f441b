// host_main.cpp - main() of a host program: idesetup or ideremove on the
// simulated PC, chosen when compiling (IDE_HOST_SETUP or IDE_HOST_REMOVE).
#include "host.h"
#include "programs.h"

int main(int argc, char **argv)
{
#if defined(IDE_HOST_SETUP)
    return host::HostMain(host::IdeSetup(), argc, argv);
#elif defined(IDE_HOST_REMOVE)
    return host::HostMain(host::IdeRemove(), argc, argv);
#else
#error "define IDE_HOST_SETUP or IDE_HOST_REMOVE"
#endif
}
