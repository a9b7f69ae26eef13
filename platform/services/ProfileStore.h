#pragma once
// The player profile: every value the game keeps between launches, as a key-value store in one SQLite file.
//
// Each key (case-sensitive, compared byte for byte) holds one value of one type: a 32-bit signed integer, a
// 32-bit float or a UTF-8 string. Reads come from an in-memory copy loaded when the profile is opened and never
// touch the disk. Every write is committed to the file (write-through, one transaction per write) before it
// returns, so an acknowledged value survives the app being killed at any moment. WAL checkpoints run on a
// background thread so that they never land on the frame thread.
//
// The store is used from the main thread only; its public API is not synchronised.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lr {

class ProfileStore {
public:
    // Opens or creates the profile in `folder` (created if missing), file "profile.db".
    // A file that is not a readable profile (garbage, truncated, zero-length, another SQLite database, a damaged
    // schema, an integrity check that fails or cannot run: any failure but the few below) is moved aside —
    // renamed "profile.db.damaged-YYYYMMDD-HHMMSS" (local time, "-2", "-3"… appended if that name is taken; its
    // -wal/-shm files move along) — a fresh profile is started and exactly one warning is logged naming the kept
    // file. A readable profile with rows that do not read back as the store wrote them (a check sum that does
    // not match, a number the store cannot hold) keeps every other value: each such key is repaired alone (the
    // nearest value the store can hold, or removed so that it reads as absent), a copy of the file as it was is
    // kept under the same kind of name, and one warning names the keys. Never throws, never crashes. Returns
    // nullptr (one error logged) if the folder itself cannot be used, or if an existing profile cannot be read
    // for a reason that says nothing about its contents (locked by another process, I/O error, no permission,
    // out of memory): a good profile is never moved aside because the disk had a bad moment.
    static std::unique_ptr<ProfileStore> Open(const std::filesystem::path& folder);

    // Stops the checkpoint thread, checkpoints the whole log into the main file and closes it.
    ~ProfileStore();

    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // Whether `key` holds a value of any type.
    bool HasKey(std::string_view key) const;

    // The value of `key`; 0, 0.0f or "" when the key is absent or holds a value of another type.
    int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    std::string GetString(std::string_view key) const;

    // Stores `value` under `key`, replacing whatever the key held (of any type), and commits it to the file
    // before returning. A write the file refuses (disk full, locked by another process) is kept in memory,
    // logged once, and written again with the next successful write or at close. A NaN float is refused
    // (logged) and leaves the key unchanged, because SQLite cannot store one.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // Called after every write that reached the file (the browser build copies the profile folder into the page's
    // storage then, so a closed tab keeps what was written). None by default.
    void SetWriteListener(std::function<void()> listener);

    // The profile file: `folder`/"profile.db".
    const std::filesystem::path& FilePath() const;

    // Path of the damaged file Open kept aside (moved, or copied when only some keys were repaired), if any
    // (empty otherwise) — for tests and the log.
    const std::filesystem::path& SetAsidePath() const;
    // The keys Open repaired, in the file's order.
    const std::vector<std::string>& RepairedKeys() const;

private:
    using Value = std::variant<int32_t, float, std::string>;

    // One key's value as the game sees it; `unsaved` marks a value the file refused, to be written again.
    struct Entry {
        Value value;
        bool unsaved = false;
    };

    // The state the frame thread shares with the checkpoint thread; nothing else crosses between them.
    struct CheckpointSignal {
        std::mutex mutex;
        std::condition_variable wake;
        std::atomic<uint32_t> writesSinceCheckpoint{0};
        bool stopping = false;  // guarded by `mutex`
    };

    using Entries = std::map<std::string, Entry, std::less<>>;

    // A row that did not read back as written, and what became of it.
    struct Repair {
        std::string key;
        std::string what;
    };

    ProfileStore() = default;

    static int Load(sqlite3* db, bool summed, Entries& entries, std::vector<Repair>& repairs);
    static int Rewrite(sqlite3* db, const Entries& entries, std::string& failure);
    static void LogRepairs(const std::filesystem::path& file, const std::vector<Repair>& repairs,
                           const std::filesystem::path& copy, const std::string& copyFailure);
    static int BindRow(sqlite3_stmt* statement, std::string_view key, const Entry& entry);
    static int BusyWait(void* store, int attempt);
    void Start(sqlite3* connection, Entries loaded);
    Entry& Slot(std::string_view key);
    void Persist(std::string_view key, Entry& entry);
    bool WriteEntry(std::string_view key, const Entry& entry);
    void RetryUnsaved();
    void NoteWrite();
    void StopCheckpointer();

    std::filesystem::path filePath;
    std::filesystem::path setAsidePath;
    std::vector<std::string> repairedKeys;
    Entries entries;
    std::function<void()> writeListener;

    sqlite3* db = nullptr;                            // the frame thread's connection
    sqlite3_stmt* upsert = nullptr;                   // INSERT … ON CONFLICT DO UPDATE, reused by every write
    int unsavedCount = 0;                             // entries with `unsaved` set
    bool writesFailing = false;                       // a failure has been logged and no write has succeeded since
    std::chrono::steady_clock::time_point busySince;  // when the current wait for a lock began

    CheckpointSignal signal;
    std::thread checkpointer;  // owns its own connection, opened and closed on that thread
};

}  // namespace lr
