#pragma once
// The game's access to the player's profile: the persistent key-value store of the running engine.
// Reads of absent keys give 0, 0.0 and ""; every write is on disk when the call returns.

#include <cstdint>
#include <string>
#include <string_view>

namespace lr {

class Profile {
public:
    static bool HasKey(std::string_view key);
    static int32_t GetInt(std::string_view key);
    static float GetFloat(std::string_view key);
    static std::string GetString(std::string_view key);
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
};

}  // namespace lr
