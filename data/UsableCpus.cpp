#include "data/UsableCpus.h"

#include <algorithm>
#include <thread>
#if defined(__linux__)
#include <sched.h>
#endif

unsigned UsableCpuCount()
{
#if defined(__linux__)
    // A process pinned to fewer CPUs (taskset, a container's cpuset) still sees every core
    // in hardware_concurrency; a second thread there only takes turns with the first.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0)
        return unsigned(std::max(CPU_COUNT(&cpus), 1));
#endif
    return std::max(std::thread::hardware_concurrency(), 1u);
}
