#pragma once
// Vibration: a pulse of a given length and two short fixed ones. Through SDL's haptic rumble where the device
// has one, silent otherwise. Counts what it was asked for, so tests and the run report can see it.

namespace lr {

class Haptics {
public:
    static constexpr int kPopMilliseconds = 20;   // a short pop: a hoverboard crash
    static constexpr int kPeekMilliseconds = 10;  // a lighter tick

    // Opens the device's rumble if it has one. Safe to call more than once.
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
