#pragma once

#include <fstream>
#include <string>

namespace qv::bench {

// The machine's load averages over 1, 5 and 15 minutes ("2.31 1.87 1.40"), printed beside the figures
// of a run; "unknown" where the system does not tell.
inline std::string machineLoad() {
    std::ifstream f("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(f >> one >> five >> fifteen)) return "unknown";
    return one + " " + five + " " + fifteen;
}

} // namespace qv::bench
