#pragma once
// Device and application queries.

#include <string>

namespace lr {

class Device {
public:
    // The device's memory in megabytes.
    static int SystemMemoryMB();
    // Tests and the headless driver can pretend to be another phone; 0 restores the real value.
    static void OverrideSystemMemoryMB(int megabytes);
    static std::string Model();
};

}  // namespace lr
