// The profile store on a mutated database file: whatever bytes are in profile.db, the store opens (or, for a
// reason that says nothing about the file, refuses to), the game's keys read, a write lasts, and the next start
// finds a good profile with nothing left to repair.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "game/ProfileKeys.h"
#include "platform/core/Log.h"
#include "platform/services/ProfileStore.h"

namespace {

namespace fs = std::filesystem;

// One folder for the whole run, in memory where the system has a tmpfs (no disk syncs).
const fs::path& Folder() {
    static const fs::path folder = [] {
        std::error_code error;
        const fs::path shm = "/dev/shm";
        std::string pattern =
            ((fs::is_directory(shm, error) ? shm : fs::temp_directory_path()) / "lr-fuzz-profile-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::atexit([] { fs::remove_all(Folder()); });
        lr::SetLogSink([](lr::LogLevel, std::string_view) {});
        return fs::path(pattern);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& folder = Folder();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) fs::remove_all(entry.path(), error);
    {
        std::ofstream file(folder / "profile.db", std::ios::binary);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        // Nothing else holds the file and the folder is in memory: only the bytes can make Open fail, and they
        // never may (the game always starts).
        auto store = lr::ProfileStore::Open(folder);
        if (!store) std::abort();
        for (const lr::keys::Rule& rule : lr::keys::kRules) {
            if (store->HasKey(rule.key)) {
                (void)store->GetInt(rule.key);
                (void)store->GetFloat(rule.key);
                (void)store->GetString(rule.key);
            }
        }
        store->SetInt(lr::keys::kCoins, 1234);
        store->SetString(lr::keys::kUserName, "Ada");
    }
    auto reopened = lr::ProfileStore::Open(folder);
    if (!reopened || !reopened->SetAsidePath().empty() || !reopened->RepairedKeys().empty() ||
        reopened->GetInt(lr::keys::kCoins) != 1234 || reopened->GetString(lr::keys::kUserName) != "Ada") {
        std::abort();
    }
    return 0;
}
