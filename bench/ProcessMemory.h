#pragma once

#include <fstream>
#include <string>

// A line of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
inline long long statusKilobytes(const std::string &key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stoll(line.substr(key.size() + 1));
    }
    return 0;
}
