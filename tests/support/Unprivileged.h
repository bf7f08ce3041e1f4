#pragma once

#include <unistd.h>

// File permissions do not stop root. While this lives, a test running as root acts as "nobody",
// so a read-only file really is read-only; the saved root identity comes back afterwards.
class Unprivileged
{
public:
    Unprivileged() : wasRoot(::geteuid() == 0)
    {
        if (wasRoot)
            active = ::seteuid(NobodyUid) == 0;
    }
    ~Unprivileged()
    {
        if (active)
            (void)::seteuid(0);
    }
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

private:
    static constexpr uid_t NobodyUid = 65534;
    bool wasRoot;
    bool active = false;
};
