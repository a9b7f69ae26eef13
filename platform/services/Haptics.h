#pragma once
// Vibration: a pulse of a given length and two short fixed ones, through the backend's rumble device where one is
// installed (the window's: SDL's haptic rumble where the device has one), silent otherwise. Counts what it was
// asked for, so tests and the run report can see it.
//
// The device is the machine's, installed by the backend that runs the window for as long as it runs (SetDevice
// returns the one it replaces, to be put back). The on/off setting and the counts are the current engine's: a new
// engine starts enabled and counting from zero, and with no engine a pulse does nothing.

namespace lr {

// The backend's half of the seam: a device that can rumble.
class HapticDevice {
public:
    virtual ~HapticDevice() = default;
    // Opens the rumble; false when the device has none.
    virtual bool Open() = 0;
    virtual void Rumble(int milliseconds) = 0;
};

class Haptics {
public:
    static constexpr int kPopMilliseconds = 20;   // a short pop: a crash
    static constexpr int kPeekMilliseconds = 10;  // a lighter tick

    // Installs the backend's device (null: none, pulses are only counted). Returns the previous one.
    static HapticDevice* SetDevice(HapticDevice* device);
    // Opens the installed device's rumble if it has one. Safe to call more than once.
    static void Init();
    static void Pulse(int milliseconds);
    static void Pop() { Pulse(kPopMilliseconds); }
    static void Peek() { Pulse(kPeekMilliseconds); }
    // A player setting may turn vibration off.
    static void SetEnabled(bool value);
    static bool Enabled();

    static int PulseCount();
    static int LastPulseMilliseconds();
    static void ResetCounts();
};

}  // namespace lr
