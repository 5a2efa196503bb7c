#pragma once
// A new pseudo-terminal for a simulated peer, its slave named for the
// program to open as its serial line.
//
// The program opens its line with a UUCP lock file (LCK..pts_N in the lock
// folder), taken after the device is opened and removed after it is
// closed. A pseudo-terminal's number is free again as soon as its last
// descriptor closes, so a process that has just closed pts/N, or one killed
// while it held it, can leave the lock behind while another process is
// given the same number: its program's open is then refused as "locked"
// though no one else holds the device. A number just handed out is held by
// no one: a lock file of that name is a leftover and is removed here.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace sim {

// The master's descriptor (-1 on failure) and the slave's path in `slave`.
inline int OpenPseudoTerminal(std::string* slave) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return -1;
    const char* name =
        ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : nullptr;
    if (!name) {
        ::close(master);
        return -1;
    }
    *slave = name;
    // "/dev/pts/7" is locked as "LCK..pts_7".
    std::string lock = slave->rfind("/dev/", 0) == 0 ? slave->substr(5) : *slave;
    for (char& c : lock)
        if (c == '/')
            c = '_';
    for (const char* dir : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                            "/tmp", "/var/tmp", "/var/lock/lockdev", "/run/lock"})
        ::unlink((std::string(dir) + "/LCK.." + lock).c_str());
    return master;
}

} // namespace sim
