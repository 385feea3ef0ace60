#pragma once

#include <csignal>
#include <sys/resource.h>

// While one lives, the process can write no byte into any file, as on a full
// disk: writes fail (EFBIG) where a full disk fails them (ENOSPC). Keep the
// database out of it.
class FullDisk
{
public:
    FullDisk()
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        const rlimit none{0, m_old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &m_old); }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit m_old{};
};
