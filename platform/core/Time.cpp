/*
 * Holds the process-wide clock state. Reset repeats the initial values below, so a changed default
 * has to change in both places.
 */
#include "platform/core/Time.h"

namespace lr {

float Time::delta = 0.0f;
float Time::unscaledDelta = 0.0f;
double Time::now = 0.0;
double Time::realNow = 0.0;
float Time::scale = 1.0f;
uint64_t Time::frameCount = 0;
bool Time::inPhysicsStep = false;

void Time::Reset() {
    delta = 0.0f;
    unscaledDelta = 0.0f;
    now = 0.0;
    realNow = 0.0;
    scale = 1.0f;
    frameCount = 0;
    inPhysicsStep = false;
}

}  // namespace lr
