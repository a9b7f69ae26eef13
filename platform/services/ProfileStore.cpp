#include "platform/services/ProfileStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"

namespace lr {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kFileName = "profile.db";
// A fresh profile is built under this name and renamed into place only when complete, so that a crash during the
// very first start can never leave a half-made profile.db behind.
constexpr const char* kFreshFileName = "profile.db.new";
// Files SQLite keeps beside a database; they belong to that database and must never be paired with another one.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Stamped into the file header (PRAGMA application_id, "LRPF") so that a stray SQLite file is never taken for a
// profile, and the format version (PRAGMA user_version) for future migrations.
constexpr int32_t kApplicationId = 0x4C525046;
constexpr int kFormatVersion = 1;

// The value column has no declared type, so SQLite keeps each value exactly as bound: an integer stays INTEGER and
// a float stays REAL even when it is integral (3.0f reloads as a float, not as 3). The CHECK keeps out anything
// the store could not load; it is written with OR rather than IN (…) because SQLite builds a temporary table for
// an IN list on every write, which doubled the cost of a commit. BINARY collation on the key makes keys
// case-sensitive and byte-exact.
constexpr const char* kCreateTable =
    "CREATE TABLE profile ("
    "    key TEXT PRIMARY KEY NOT NULL,"
    "    value NOT NULL CHECK (typeof(value) = 'integer' OR typeof(value) = 'real' OR typeof(value) = 'text')"
    ") WITHOUT ROWID";

constexpr const char* kSelectAll = "SELECT key, value FROM profile";
constexpr const char* kUpsert =
    "INSERT INTO profile (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";

// synchronous=NORMAL: a commit is written to the log before the write returns, so it survives the app being killed
// at any moment, but the log is synced only by checkpoints, so a power cut can lose the writes of the last second
// (never corrupt the file). FULL would sync on every commit and survive power loss too, but its 99th-percentile
// write measured 0.33-2.3 ms, over our 0.5 ms budget for the frame thread in 11 of 14 runs and in every run
// through the store; NORMAL measured 0.05-0.12 ms through the store. Numbers in docs/profile.md; bench_profile
// measures both modes.
constexpr const char* kSynchronous = "PRAGMA synchronous = NORMAL";

#ifdef __EMSCRIPTEN__
// In the browser the file lives in the page's memory, and what survives the tab is the copy the page makes into
// IndexedDB after each write, always between two transactions (both run on the one thread). A rollback journal in
// memory is enough there, and the copy is the small file alone: a write-ahead log would grow to megabytes between
// checkpoints and be copied whole after every write.
constexpr const char* kJournalMode = "PRAGMA journal_mode = MEMORY";
constexpr const char* kJournalModeName = "memory";
#else
constexpr const char* kJournalMode = "PRAGMA journal_mode = WAL";
constexpr const char* kJournalModeName = "wal";
#endif

// The checkpoint thread wakes after this many writes, or after kCheckpointInterval at the latest.
constexpr uint32_t kCheckpointAfterWrites = 100;
constexpr auto kCheckpointInterval = std::chrono::seconds(1);

// When the log is rewound after a checkpoint, SQLite cuts it back to this size (bytes). The cut is an ftruncate on
// the frame thread, so the limit sits well above what normal play needs (about 400 KiB between checkpoints) and
// only a long burst of writes pays for it once.
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit = 4194304";

// The longest a write on the frame thread waits for a lock. A PASSIVE checkpoint never takes the write lock, so
// waits here are brief hand-offs of the shared-memory locks; a longer one means another process holds the file,
// and the value is kept in memory to be written later rather than holding up a frame.
constexpr auto kBusyBudget = std::chrono::microseconds(1000);
constexpr auto kBusyPause = std::chrono::microseconds(20);

// Opening and closing are not on a frame, so there a lock may be waited for properly (milliseconds).
constexpr int kOpenBusyTimeoutMs = 250;
constexpr int kCloseBusyTimeoutMs = 1000;

struct ConnectionCloser {
    void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

fs::path WithSuffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

Connection OpenConnection(const fs::path& path, int flags, int& rc) {
    sqlite3* raw = nullptr;
    // Each connection is only ever used by one thread at a time, so SQLite's per-connection mutex is not needed.
    rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection connection(raw);
    if (connection) {
        sqlite3_extended_result_codes(connection.get(), 1);
    }
    return connection;
}

// Runs one statement that returns at most one row of one text column; returns its value, or "" for no row.
int QueryText(sqlite3* db, const char* sql, std::string& result) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) {
        return rc;
    }
    result.clear();
    rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
        if (const unsigned char* text = sqlite3_column_text(statement.get(), 0)) {
            result.assign(reinterpret_cast<const char*>(text),
                          static_cast<size_t>(sqlite3_column_bytes(statement.get(), 0)));
        }
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Likewise for one integer column; 0 for no row.
int QueryInt(sqlite3* db, const char* sql, int64_t& result) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) {
        return rc;
    }
    result = 0;
    rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
        result = sqlite3_column_int64(statement.get(), 0);
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Errors that mean the bytes on disk are not a usable database. Everything else (busy, I/O, out of memory, no
// permission) says nothing about the file's contents, and must never get a good profile moved aside.
bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

enum class Verdict { Profile, Damaged, Unusable };

struct Inspection {
    Verdict verdict = Verdict::Unusable;
    std::string reason;
    Connection connection;
};

Inspection Failed(sqlite3* db, int rc, const char* what) {
    Inspection result;
    result.verdict = IsDamage(rc) ? Verdict::Damaged : Verdict::Unusable;
    result.reason = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return result;
}

Inspection Damaged(std::string reason) {
    Inspection result;
    result.verdict = Verdict::Damaged;
    result.reason = std::move(reason);
    return result;
}

// Opens an existing file and decides whether it is a readable profile; if so, returns the open connection.
// Until the file is known to be ours nothing is written to it: no journal-mode change, no checkpoint on close.
Inspection Inspect(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        return Damaged("not a regular file");
    }
    if (fs::file_size(file, error) == 0 && !error) {
        return Damaged("empty file");
    }

    int rc = SQLITE_OK;
    Connection connection = OpenConnection(file, SQLITE_OPEN_READWRITE, rc);
    sqlite3* db = connection.get();
    if (rc != SQLITE_OK) {
        return Failed(db, rc, "cannot open");
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Another process may briefly hold a lock; opening is not on a frame, so waiting a moment is fine.
    sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);

    int64_t applicationId = 0;
    if ((rc = QueryInt(db, "PRAGMA application_id", applicationId)) != SQLITE_OK) {
        return Failed(db, rc, "cannot read the header");
    }
    if (applicationId != kApplicationId) {
        return Damaged("not a profile (SQLite application id " + std::to_string(applicationId) + ")");
    }

    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(db, kSelectAll, -1, &raw, nullptr);
    Statement select(raw);
    if (rc != SQLITE_OK) {
        // A missing table or column is a plain SQLITE_ERROR; the file is a database, but not a profile.
        if ((rc & 0xff) == SQLITE_ERROR) {
            return Damaged(std::string("no profile table: ") + sqlite3_errmsg(db));
        }
        return Failed(db, rc, "cannot read the schema");
    }

    std::string check;
    if ((rc = QueryText(db, "PRAGMA integrity_check", check)) != SQLITE_OK) {
        return Failed(db, rc, "integrity check failed");
    }
    if (check != "ok") {
        return Damaged("integrity check: " + check);
    }

    Inspection result;
    result.verdict = Verdict::Profile;
    result.connection = std::move(connection);
    return result;
}

bool SyncFolder(const fs::path& folder) {
    // A rename is durable only once the directory itself is synced.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void RemoveWithCompanions(const fs::path& file) {
    std::error_code error;
    fs::remove(file, error);
    for (const char* suffix : kCompanionSuffixes) {
        fs::remove(WithSuffix(file, suffix), error);
    }
}

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames `file` and its companions to "<file>.damaged-<time>[-n]"; returns the new name, or empty on failure.
fs::path MoveAside(const fs::path& file, std::string& failure) {
    const std::string base = file.string() + ".damaged-" + TimeStamp();
    fs::path target = base;
    std::error_code error;
    auto taken = [&error](const fs::path& candidate) {
        if (fs::exists(fs::symlink_status(candidate, error))) {
            return true;
        }
        for (const char* suffix : kCompanionSuffixes) {
            if (fs::exists(fs::symlink_status(WithSuffix(candidate, suffix), error))) {
                return true;
            }
        }
        return false;
    };
    for (int counter = 2; taken(target); ++counter) {
        target = base + "-" + std::to_string(counter);
    }

    fs::rename(file, target, error);
    if (error) {
        failure = error.message();
        return {};
    }
    for (const char* suffix : kCompanionSuffixes) {
        fs::path companion = WithSuffix(file, suffix);
        if (!fs::exists(fs::symlink_status(companion, error))) {
            continue;
        }
        fs::rename(companion, WithSuffix(target, suffix), error);
        if (error) {
            // Left in place, the old log would be replayed into the fresh profile; losing it is the lesser harm.
            fs::remove(companion, error);
            if (error) {
                failure = "cannot move " + companion.string() + ": " + error.message();
                return {};
            }
        }
    }
    return target;
}

// Builds an empty profile beside the real name and renames it into place once it is complete and synced.
bool CreateFresh(const fs::path& folder, const fs::path& file, std::string& failure) {
    const fs::path fresh = folder / kFreshFileName;
    RemoveWithCompanions(fresh);
    {
        int rc = SQLITE_OK;
        Connection connection = OpenConnection(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, rc);
        sqlite3* db = connection.get();
        std::string mode;
        if (rc == SQLITE_OK) {
            rc = QueryText(db, "PRAGMA journal_mode = WAL", mode);
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_exec(db, kSynchronous, nullptr, nullptr, nullptr);
        }
        if (rc == SQLITE_OK) {
            const std::string schema = std::string("BEGIN; ") + kCreateTable +
                                       "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                                       "; PRAGMA user_version = " + std::to_string(kFormatVersion) + "; COMMIT;";
            rc = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
            failure = std::string("cannot create a profile: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
            connection.reset();
            RemoveWithCompanions(fresh);
            return false;
        }
        // Closing the only connection checkpoints the log into the file (synced) and deletes the log.
        if (sqlite3_close(connection.release()) != SQLITE_OK) {
            failure = "cannot close the new profile";
            RemoveWithCompanions(fresh);
            return false;
        }
    }
    std::error_code error;
    fs::rename(fresh, file, error);
    if (error) {
        failure = "cannot move the new profile into place: " + error.message();
        RemoveWithCompanions(fresh);
        return false;
    }
    SyncFolder(folder);
    return true;
}

}  // namespace

std::unique_ptr<ProfileStore> ProfileStore::Open(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) {
        LogError("profile folder %s cannot be used: %s", folder.c_str(),
                 error ? error.message().c_str() : "not a folder");
        return nullptr;
    }
    const fs::path file = folder / kFileName;
    RemoveWithCompanions(folder / kFreshFileName);

    Entries loaded;
    Inspection inspection;
    fs::path setAside;
    if (fs::exists(fs::symlink_status(file, error))) {
        inspection = Inspect(file);
        if (inspection.verdict == Verdict::Profile) {
            int rc = Load(inspection.connection.get(), loaded);
            if (rc != SQLITE_OK) {
                inspection = Failed(inspection.connection.get(), rc, "cannot read the values");
                loaded.clear();
            }
        }
        if (inspection.verdict == Verdict::Unusable) {
            LogError("profile %s cannot be opened: %s", file.c_str(), inspection.reason.c_str());
            return nullptr;
        }
        if (inspection.verdict == Verdict::Damaged) {
            std::string failure;
            setAside = MoveAside(file, failure);
            if (setAside.empty()) {
                LogError("profile %s is damaged (%s) and cannot be moved aside: %s", file.c_str(),
                         inspection.reason.c_str(), failure.c_str());
                return nullptr;
            }
            LogWarning("profile %s was damaged (%s); kept it as %s and started a fresh profile", file.c_str(),
                       inspection.reason.c_str(), setAside.c_str());
        }
    } else {
        // Companions without their database are left over from a file removed by hand; paired with the fresh
        // profile they would be taken as its log and replayed into it.
        RemoveWithCompanions(file);
    }

    if (inspection.verdict != Verdict::Profile) {
        std::string failure;
        if (!CreateFresh(folder, file, failure)) {
            LogError("profile folder %s cannot be used: %s", folder.c_str(), failure.c_str());
            return nullptr;
        }
        inspection = Inspect(file);
        if (inspection.verdict != Verdict::Profile) {
            LogError("profile %s cannot be opened after creating it: %s", file.c_str(), inspection.reason.c_str());
            return nullptr;
        }
    }

    std::unique_ptr<ProfileStore> store(new ProfileStore());
    store->filePath = file;
    store->setAsidePath = std::move(setAside);
    store->Start(inspection.connection.release(), std::move(loaded));
    if (!store->upsert) {
        return nullptr;
    }
    return store;
}

int ProfileStore::Load(sqlite3* db, Entries& entries) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &raw, nullptr);
    Statement select(raw);
    if (rc != SQLITE_OK) {
        return rc;
    }
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(select.get(), 0)));
        Entry entry;
        switch (sqlite3_column_type(select.get(), 1)) {
            case SQLITE_INTEGER: {
                sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
                if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
                    continue;  // only an outside edit can put this here; the key reads as absent
                }
                entry.value = static_cast<int32_t>(value);
                break;
            }
            case SQLITE_FLOAT: {
                double value = sqlite3_column_double(select.get(), 1);
                if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
                    continue;  // likewise; converting it to float would be undefined
                }
                entry.value = static_cast<float>(value);
                break;
            }
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
                entry.value = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(select.get(), 1)));
                break;
            }
            default: continue;
        }
        entries.insert_or_assign(std::move(key), std::move(entry));
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void ProfileStore::Start(sqlite3* connection, Entries loaded) {
    db = connection;
    entries = std::move(loaded);
    // From here on the file is ours: let the final close checkpoint it again.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_busy_handler(db, &ProfileStore::BusyWait, this);

    std::string mode;
    QueryText(db, kJournalMode, mode);
    const bool wal = mode == "wal";
    if (mode != kJournalModeName) {
        LogWarning("profile %s cannot use journal mode \"%s\" (it has \"%s\"); writes will be slower", filePath.c_str(),
                   kJournalModeName, mode.c_str());
    }
    sqlite3_exec(db, kSynchronous, nullptr, nullptr, nullptr);
    sqlite3_exec(db, kJournalSizeLimit, nullptr, nullptr, nullptr);

    int rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    if (rc != SQLITE_OK) {
        LogError("profile %s cannot be written: %s", filePath.c_str(), sqlite3_errmsg(db));
        sqlite3_finalize(upsert);
        upsert = nullptr;
        return;
    }

    if (!wal || sqlite3_threadsafe() == 0) {
        return;  // SQLite's own automatic checkpoints stay on
    }
    Connection checkpointConnection = OpenConnection(filePath, SQLITE_OPEN_READWRITE, rc);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(checkpointConnection.get(), kSynchronous, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        LogWarning("profile %s: no background checkpoints (%s)", filePath.c_str(), sqlite3_errstr(rc));
        return;
    }
    try {
        // The thread sees only the signal and its own connection; everything else stays on the frame thread.
        checkpointer = std::thread([&shared = signal, connection = checkpointConnection.get()] {
            bool failureLogged = false;
            std::unique_lock lock(shared.mutex);
            while (!shared.stopping) {
                shared.wake.wait_for(lock, kCheckpointInterval, [&shared] {
                    return shared.stopping ||
                           shared.writesSinceCheckpoint.load(std::memory_order_relaxed) >= kCheckpointAfterWrites;
                });
                if (shared.stopping) {
                    break;
                }
                if (shared.writesSinceCheckpoint.exchange(0, std::memory_order_relaxed) == 0) {
                    continue;  // nothing written since the last checkpoint
                }
                lock.unlock();
                // PASSIVE copies what it can without waiting for, or blocking, the frame thread's writes.
                int result =
                    sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                if (result != SQLITE_OK && result != SQLITE_BUSY && !failureLogged) {
                    LogWarning("profile checkpoint failed: %s", sqlite3_errstr(result));
                    failureLogged = true;
                }
                lock.lock();
            }
            lock.unlock();
            sqlite3_close_v2(connection);
        });
    } catch (const std::system_error& threadError) {
        LogWarning("profile %s: no background checkpoints (%s)", filePath.c_str(), threadError.what());
        return;
    }
    // The thread owns the connection now, and with it running SQLite's automatic checkpoints must stay off: they
    // would run inside a write, on the frame thread.
    checkpointConnection.release();
    sqlite3_wal_autocheckpoint(db, 0);
}

ProfileStore::~ProfileStore() {
    StopCheckpointer();
    if (!db) {
        return;
    }
    sqlite3_busy_timeout(db, kCloseBusyTimeoutMs);  // no frame left to protect
    if (unsavedCount > 0 && upsert) {
        RetryUnsaved();
        if (unsavedCount > 0) {
            LogError("profile %s: %d values could not be saved: %s", filePath.c_str(), unsavedCount,
                     sqlite3_errmsg(db));
        }
    }
    sqlite3_finalize(upsert);
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        LogWarning("profile %s: final checkpoint failed: %s", filePath.c_str(), sqlite3_errmsg(db));
    }
    sqlite3_close_v2(db);
}

void ProfileStore::StopCheckpointer() {
    if (!checkpointer.joinable()) {
        return;
    }
    {
        std::lock_guard lock(signal.mutex);
        signal.stopping = true;
    }
    signal.wake.notify_one();
    checkpointer.join();
}

int ProfileStore::BusyWait(void* store, int attempt) {
    auto* self = static_cast<ProfileStore*>(store);
    Clock::time_point now = Clock::now();
    if (attempt == 0) {
        self->busySince = now;
    }
    if (now - self->busySince >= kBusyBudget) {
        return 0;  // give up: SQLITE_BUSY, the value waits in memory
    }
    std::this_thread::sleep_for(kBusyPause);
    return 1;
}

bool ProfileStore::HasKey(std::string_view key) const { return entries.find(key) != entries.end(); }

int32_t ProfileStore::GetInt(std::string_view key) const {
    auto it = entries.find(key);
    const int32_t* value = it == entries.end() ? nullptr : std::get_if<int32_t>(&it->second.value);
    return value ? *value : 0;
}

float ProfileStore::GetFloat(std::string_view key) const {
    auto it = entries.find(key);
    const float* value = it == entries.end() ? nullptr : std::get_if<float>(&it->second.value);
    return value ? *value : 0.0f;
}

std::string ProfileStore::GetString(std::string_view key) const {
    auto it = entries.find(key);
    const std::string* value = it == entries.end() ? nullptr : std::get_if<std::string>(&it->second.value);
    return value ? *value : std::string();
}

void ProfileStore::SetInt(std::string_view key, int32_t value) {
    Entry& entry = Slot(key);
    entry.value = value;
    Persist(key, entry);
}

void ProfileStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        LogWarning("profile: refused to store NaN under \"%.*s\"", static_cast<int>(key.size()), key.data());
        return;
    }
    Entry& entry = Slot(key);
    entry.value = value;
    Persist(key, entry);
}

void ProfileStore::SetString(std::string_view key, std::string_view value) {
    Entry& entry = Slot(key);
    if (auto* text = std::get_if<std::string>(&entry.value)) {
        text->assign(value);  // reuses the string's storage when the new value fits
    } else {
        entry.value.emplace<std::string>(value);
    }
    Persist(key, entry);
}

void ProfileStore::SetWriteListener(std::function<void()> listener) { writeListener = std::move(listener); }

const fs::path& ProfileStore::FilePath() const { return filePath; }

const fs::path& ProfileStore::SetAsidePath() const { return setAsidePath; }

ProfileStore::Entry& ProfileStore::Slot(std::string_view key) {
    auto it = entries.lower_bound(key);
    if (it == entries.end() || it->first != key) {
        it = entries.emplace_hint(it, std::string(key), Entry{});
    }
    return it->second;
}

void ProfileStore::Persist(std::string_view key, Entry& entry) {
    if (!upsert) {
        return;
    }
    if (WriteEntry(key, entry)) {
        if (entry.unsaved) {
            entry.unsaved = false;
            --unsavedCount;
        }
        if (unsavedCount > 0) {
            RetryUnsaved();
        }
        if (writesFailing && unsavedCount == 0) {
            writesFailing = false;
            LogInfo("profile %s: writes succeed again; every value is saved", filePath.c_str());
        }
        if (writeListener) writeListener();
    } else {
        if (!entry.unsaved) {
            entry.unsaved = true;
            ++unsavedCount;
        }
        if (!writesFailing) {
            // Logged once per run of failures: a full disk would otherwise log every write.
            writesFailing = true;
            LogWarning("profile %s: write failed (%s); keeping unsaved values in memory and retrying", filePath.c_str(),
                       sqlite3_errmsg(db));
        }
    }
    NoteWrite();
}

bool ProfileStore::WriteEntry(std::string_view key, const Entry& entry) {
    // SQLITE_STATIC: the bytes stay valid until the reset below, so SQLite need not copy them. An empty view may
    // have no data pointer, which SQLite would bind as NULL rather than as "".
    sqlite3_bind_text(upsert, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* integer = std::get_if<int32_t>(&entry.value)) {
        sqlite3_bind_int(upsert, 2, *integer);
    } else if (const auto* real = std::get_if<float>(&entry.value)) {
        sqlite3_bind_double(upsert, 2, static_cast<double>(*real));
    } else {
        const std::string& text = std::get<std::string>(entry.value);
        sqlite3_bind_text(upsert, 2, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    // In autocommit mode the single statement is its own transaction, committed (and synced) when step returns.
    int rc = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    return rc == SQLITE_DONE;
}

void ProfileStore::RetryUnsaved() {
    for (auto& [key, entry] : entries) {
        if (!entry.unsaved) {
            continue;
        }
        if (!WriteEntry(key, entry)) {
            return;  // still failing; try again with the next write
        }
        entry.unsaved = false;
        if (--unsavedCount == 0) {
            return;
        }
    }
}

void ProfileStore::NoteWrite() {
    if (!checkpointer.joinable()) {
        return;
    }
    // No lock on the frame thread: a wake-up missed in the instant the checkpointer goes back to sleep only delays
    // the checkpoint to its next timed wake.
    if (signal.writesSinceCheckpoint.fetch_add(1, std::memory_order_relaxed) + 1 == kCheckpointAfterWrites) {
        signal.wake.notify_one();
    }
}

}  // namespace lr
