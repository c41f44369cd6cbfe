#pragma once

// The number of CPUs the calling thread may run on: its affinity mask where the system
// tells it, else the machine's count; at least 1.
unsigned UsableCpuCount();
