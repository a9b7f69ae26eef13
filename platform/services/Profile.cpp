/*
 * Forwards each call to the profile store of the current engine, which Store() looks up anew every
 * time, so a change of engine takes effect at the next call. Without a store, reads fall back to
 * zero or empty values and writes end after their log event.
 */
#include "platform/services/Profile.h"

#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"
#include "platform/core/Log.h"
#include "platform/services/ProfileStore.h"

namespace lr {
namespace {

ProfileStore* Store() {
    ProfileStore* store = Engine::HasCurrent() ? Engine::Current().Profile() : nullptr;
    // Static, so the warning comes once per process, not once per engine.
    static bool warned = false;
    if (!store && !warned) {
        warned = true;
        LogWarning("no profile store is open: the profile reads as empty and writes are dropped");
    }
    return store;
}

}  // namespace

bool Profile::HasKey(std::string_view key) {
    ProfileStore* store = Store();
    return store && store->HasKey(key);
}

// A stored 0 and an absent key look alike here; HasKey tells them apart.
int32_t Profile::GetInt(std::string_view key) {
    ProfileStore* store = Store();
    return store ? store->GetInt(key) : 0;
}

// The store does not convert between types: after SetInt(key, 3) this returns 0.0.
float Profile::GetFloat(std::string_view key) {
    ProfileStore* store = Store();
    return store ? store->GetFloat(key) : 0.0f;
}

std::string Profile::GetString(std::string_view key) {
    ProfileStore* store = Store();
    return store ? store->GetString(key) : std::string();
}

// Every write is logged as it is made, whether or not a store is open: the log shows what the game asked for.
void Profile::SetInt(std::string_view key, int32_t value) {
    EventLog::Emit("prefs", {{"key", key}, {"value", value}});
    if (ProfileStore* store = Store()) store->SetInt(key, value);
}

void Profile::SetFloat(std::string_view key, float value) {
    // Emitted even for NaN, which the store then refuses.
    EventLog::Emit("prefs", {{"key", key}, {"value", value}});
    if (ProfileStore* store = Store()) store->SetFloat(key, value);
}

void Profile::SetString(std::string_view key, std::string_view value) {
    EventLog::Emit("prefs", {{"key", key}, {"value", value}});
    if (ProfileStore* store = Store()) store->SetString(key, value);
}

}  // namespace lr
