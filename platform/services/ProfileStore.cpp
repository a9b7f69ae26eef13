#include "platform/services/ProfileStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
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
// profile, and the format version (PRAGMA user_version): 1 had no check sums, 2 has them.
constexpr int32_t kApplicationId = 0x4C525046;
constexpr int kFormatVersion = 2;

// The value column has no declared type, so SQLite keeps each value exactly as bound: an integer stays INTEGER and
// a float stays REAL even when it is integral (3.0f reloads as a float, not as 3). The CHECK keeps out anything
// the store could not load; it is written with OR rather than IN (…) because SQLite builds a temporary table for
// an IN list on every write, which doubled the cost of a commit. BINARY collation on the key makes keys
// case-sensitive and byte-exact. `sum` is a check sum of the row's key and value (RowSum): SQLite's own checks
// cover the file's structure, not the bytes of a value, so without it a flipped bit in a coin count would load as
// another coin count.
std::string CreateTableSql(const char* name) {
    return std::string("CREATE TABLE ") + name +
           " ("
           "    key TEXT PRIMARY KEY NOT NULL,"
           "    value NOT NULL CHECK (typeof(value) = 'integer' OR typeof(value) = 'real' OR typeof(value) = 'text'),"
           "    sum INTEGER NOT NULL"
           ") WITHOUT ROWID";
}

constexpr const char* kSelectAll = "SELECT key, value, sum FROM profile";
// A profile of the first format, before rows had check sums.
constexpr const char* kSelectAllUnsummed = "SELECT key, value, NULL FROM profile";
constexpr const char* kUpsert =
    "INSERT INTO profile (key, value, sum) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value, sum = excluded.sum";

// A value in a log line: at most this many bytes of it, so that a damaged 4 MB string never makes a 4 MB line.
constexpr size_t kLoggedTextBytes = 40;
// Repaired keys named in the one warning line; the rest are counted.
constexpr size_t kLoggedKeys = 6;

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

// Errors that say nothing about the file's contents: a lock held by another process, the disk or the system
// having a bad moment, no permission. A good profile must never be moved aside for one of these. Every other
// error met while opening, reading or checking the file (not a database, corrupt, a schema that does not parse
// or names a function that does not exist, a constraint that fails) means the bytes are not a usable profile.
bool SaysNothingAboutTheFile(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_INTERRUPT:
        case SQLITE_AUTH:
        case SQLITE_NOLFS: return true;
        default: return false;
    }
}

// The check sum of one row: FNV-1a over the key, the value's storage class and the value as SQLite holds it (an
// integer as 64 bits, a real as the double's bits, text as its bytes), finished with a strong mix. The top two
// bits are fixed at 01, so that every sum is a positive number SQLite stores in eight bytes: no single flipped
// bit in the row's header can then turn the sum into a NULL or a shorter number that still reads.
class RowHash {
public:
    RowHash& Add(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash = (hash ^ bytes[i]) * 0x100000001b3ull;
        }
        return *this;
    }
    template <class T>
    RowHash& AddPlain(T value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        return Add(bytes, sizeof bytes);
    }
    int64_t Sum() const {
        uint64_t x = hash;
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ull;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebull;
        x ^= x >> 31;
        return static_cast<int64_t>((x & 0x3fffffffffffffffull) | 0x4000000000000000ull);
    }

private:
    uint64_t hash = 0xcbf29ce484222325ull;
};

RowHash KeyHash(std::string_view key) {
    RowHash hash;
    hash.AddPlain<uint64_t>(key.size()).Add(key.data(), key.size());
    return hash;
}

int64_t RowSum(std::string_view key, int64_t value) { return KeyHash(key).AddPlain('i').AddPlain(value).Sum(); }
int64_t RowSum(std::string_view key, double value) { return KeyHash(key).AddPlain('r').AddPlain(value).Sum(); }
int64_t RowSum(std::string_view key, std::string_view value) {
    return KeyHash(key).AddPlain('t').AddPlain<uint64_t>(value.size()).Add(value.data(), value.size()).Sum();
}

// `text` for a log line: quoted, at most kLoggedTextBytes of it, bytes outside printable ASCII as \xNN.
std::string Printable(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < kLoggedTextBytes; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
            out.push_back(static_cast<char>(byte));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        }
    }
    out += text.size() > kLoggedTextBytes ? "\"..." : "\"";
    return out;
}

enum class Verdict { Profile, Damaged, Unusable };

struct Inspection {
    Verdict verdict = Verdict::Unusable;
    std::string reason;
    Connection connection;
    bool summed = true;      // the rows carry check sums (false: a profile of the first format)
    std::string unwritable;  // why SQLite would take the file as read-only, from its header ("": it would not)
};

Inspection Failed(sqlite3* db, int rc, const char* what) {
    Inspection result;
    result.verdict = SaysNothingAboutTheFile(rc) ? Verdict::Unusable : Verdict::Damaged;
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

    // The header's file format versions (bytes 18 and 19): 1 or 2 in every file SQLite 3 writes. A write version
    // beyond makes SQLite open the file read-only, so every write of the game would fail from then on, although the
    // values still read.
    std::string unwritable;
    {
        unsigned char header[100] = {};
        std::ifstream in(file, std::ios::binary);
        in.read(reinterpret_cast<char*>(header), sizeof header);
        if (in.gcount() == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0 &&
            (header[18] < 1 || header[18] > 2)) {
            unwritable = "its header's write version is " + std::to_string(header[18]);
        }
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

    bool summed = true;
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(db, kSelectAll, -1, &raw, nullptr);
    Statement select(raw);
    if ((rc & 0xff) == SQLITE_ERROR) {
        // No check sums: a profile of the first format, read as it is and given its sums when it opens.
        std::string missingSum = sqlite3_errmsg(db);
        select.reset();
        rc = sqlite3_prepare_v2(db, kSelectAllUnsummed, -1, &raw, nullptr);
        select.reset(raw);
        summed = false;
        // A missing table or column is a plain SQLITE_ERROR; the file is a database, but not a profile.
        if ((rc & 0xff) == SQLITE_ERROR) {
            return Damaged(std::string("no profile table: ") + missingSum);
        }
    }
    if (rc != SQLITE_OK) {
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
    result.summed = summed;
    result.unwritable = std::move(unwritable);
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

// The first free name "<file>.damaged-<time>[-n]": neither it nor any of its companions exists.
fs::path AsideName(const fs::path& file) {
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
    return target;
}

// Copies `file` and its log to a free "<file>.damaged-…" name, before anything is written to them; returns the
// copy's name, or empty (with `failure` set) when the copy cannot be made.
fs::path CopyAside(const fs::path& file, std::string& failure) {
    const fs::path target = AsideName(file);
    std::error_code error;
    fs::copy_file(file, target, error);
    const fs::path log = WithSuffix(file, "-wal");
    if (!error && fs::exists(log, error)) {
        fs::copy_file(log, WithSuffix(target, "-wal"), error);
    }
    if (error) {
        failure = error.message();
        RemoveWithCompanions(target);
        return {};
    }
    return target;
}

// Renames `file` and its companions to "<file>.damaged-<time>[-n]"; returns the new name, or empty on failure.
fs::path MoveAside(const fs::path& file, std::string& failure) {
    const fs::path target = AsideName(file);
    std::error_code error;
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
            const std::string schema = std::string("BEGIN; ") + CreateTableSql("profile") +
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
    std::vector<Repair> repairs;
    Inspection inspection;
    fs::path setAside;
    // Whether the table is rebuilt from the values loaded before the store starts: a profile of the first format
    // gets its check sums, a repaired one loses its bad rows, or a fresh profile takes the values of a damaged one.
    bool rewrite = false;
    if (fs::exists(fs::symlink_status(file, error))) {
        inspection = Inspect(file);
        if (inspection.verdict == Verdict::Profile) {
            int rc = Load(inspection.connection.get(), inspection.summed, loaded, repairs);
            if (rc != SQLITE_OK) {
                inspection = Failed(inspection.connection.get(), rc, "cannot read the values");
                loaded.clear();
                repairs.clear();
            }
        }
        if (inspection.verdict == Verdict::Profile && !inspection.unwritable.empty()) {
            // Readable but never writable again: the file goes aside and a fresh profile takes its values.
            inspection = Damaged(inspection.unwritable);
            rewrite = true;
        }
        if (inspection.verdict == Verdict::Profile && (!inspection.summed || !repairs.empty())) {
            // The copy is made before anything is written; the rebuild runs on the file's own connection, which
            // has not been allowed to checkpoint, so a rebuild that fails leaves the file as it was.
            std::string copyFailure;
            if (!repairs.empty()) setAside = CopyAside(file, copyFailure);
            std::string failure;
            const int rc = Rewrite(inspection.connection.get(), loaded, failure);
            if (rc == SQLITE_OK) {
                if (!repairs.empty()) {
                    LogRepairs(file, repairs, setAside, copyFailure);
                }
            } else if (SaysNothingAboutTheFile(rc)) {
                LogError("profile %s cannot be repaired: %s", file.c_str(), failure.c_str());
                if (!setAside.empty()) RemoveWithCompanions(setAside);
                return nullptr;
            } else {
                // Damage the integrity check does not see (one flipped bit in the name the schema gives the
                // table): the file goes aside like any damaged one, and the fresh profile takes every value that
                // read. The original moves aside, so the copy is not needed.
                if (!setAside.empty()) RemoveWithCompanions(setAside);
                setAside.clear();
                inspection = Damaged("its table cannot be rebuilt: " + failure);
                rewrite = true;
            }
        }
        if (inspection.verdict == Verdict::Unusable) {
            LogError("profile %s cannot be opened: %s", file.c_str(), inspection.reason.c_str());
            return nullptr;
        }
        if (inspection.verdict == Verdict::Damaged) {
            inspection.connection.reset();  // closed without a checkpoint: nothing of ours goes into the file
            std::string failure;
            setAside = MoveAside(file, failure);
            if (setAside.empty()) {
                LogError("profile %s is damaged (%s) and cannot be moved aside: %s", file.c_str(),
                         inspection.reason.c_str(), failure.c_str());
                return nullptr;
            }
            if (rewrite) {
                LogWarning(
                    "profile %s was damaged (%s); kept it as %s and started a fresh profile with the %zu "
                    "values that read",
                    file.c_str(), inspection.reason.c_str(), setAside.c_str(), loaded.size());
            } else {
                LogWarning("profile %s was damaged (%s); kept it as %s and started a fresh profile", file.c_str(),
                           inspection.reason.c_str(), setAside.c_str());
            }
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
        if (rewrite && Rewrite(inspection.connection.get(), loaded, failure) != SQLITE_OK) {
            LogError("profile %s: the values that read cannot be written: %s", file.c_str(), failure.c_str());
            return nullptr;
        }
    }

    std::unique_ptr<ProfileStore> store(new ProfileStore());
    store->filePath = file;
    store->setAsidePath = std::move(setAside);
    for (const Repair& repair : repairs) {
        store->repairedKeys.push_back(repair.key);
    }
    store->Start(inspection.connection.release(), std::move(loaded));
    if (!store->upsert) {
        return nullptr;
    }
    return store;
}

// Replaces the table by one that holds exactly `entries`, each row with its check sum, in one transaction.
int ProfileStore::Rewrite(sqlite3* db, const Entries& entries, std::string& failure) {
    // The first failure's code and message, taken at once: finalizing a statement or rolling back clears them.
    int rc = SQLITE_OK;
    auto run = [&](int result) {
        if (rc == SQLITE_OK && result != SQLITE_OK && result != SQLITE_DONE) {
            rc = result;
            failure = sqlite3_errmsg(db);
        }
        return rc == SQLITE_OK;
    };
    const std::string begin =
        "BEGIN IMMEDIATE; DROP TABLE IF EXISTS profile_rebuilt; " + CreateTableSql("profile_rebuilt");
    if (run(sqlite3_exec(db, begin.c_str(), nullptr, nullptr, nullptr))) {
        sqlite3_stmt* raw = nullptr;
        run(sqlite3_prepare_v2(db, "INSERT INTO profile_rebuilt (key, value, sum) VALUES (?1, ?2, ?3)", -1, &raw,
                               nullptr));
        Statement insert(raw);
        for (auto it = entries.begin(); rc == SQLITE_OK && it != entries.end(); ++it) {
            if (run(BindRow(insert.get(), it->first, it->second))) run(sqlite3_step(insert.get()));
            sqlite3_reset(insert.get());
        }
    }
    if (rc == SQLITE_OK) {
        const std::string finish =
            "DROP TABLE profile; ALTER TABLE profile_rebuilt RENAME TO profile; "
            "PRAGMA user_version = " +
            std::to_string(kFormatVersion) + "; COMMIT";
        run(sqlite3_exec(db, finish.c_str(), nullptr, nullptr, nullptr));
    }
    if (rc != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return rc;
}

void ProfileStore::LogRepairs(const fs::path& file, const std::vector<Repair>& repairs, const fs::path& copy,
                              const std::string& copyFailure) {
    std::string list;
    for (size_t i = 0; i < repairs.size() && i < kLoggedKeys; ++i) {
        list += (i ? ", " : "") + Printable(repairs[i].key) + " (" + repairs[i].what + ")";
    }
    if (repairs.size() > kLoggedKeys) {
        list += " and " + std::to_string(repairs.size() - kLoggedKeys) + " more";
    }
    const std::string kept = copy.empty() ? "could not keep a copy of the file (" + copyFailure + ")"
                                          : "kept a copy of the file as " + copy.string();
    LogWarning("profile %s: %zu %s could not be read and %s repaired, every other value kept: %s; %s", file.c_str(),
               repairs.size(), repairs.size() == 1 ? "value" : "values", repairs.size() == 1 ? "was" : "were",
               list.c_str(), kept.c_str());
}

int ProfileStore::Load(sqlite3* db, bool summed, Entries& entries, std::vector<Repair>& repairs) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, summed ? kSelectAll : kSelectAllUnsummed, -1, &raw, nullptr);
    Statement select(raw);
    if (rc != SQLITE_OK) {
        return rc;
    }
    sqlite3_stmt* row = select.get();
    while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(row, 0)));
        // Only the store writes rows, so a row that does not read back as written is damage (or an outside edit):
        // that key alone is repaired, to the nearest value the store can hold or, failing one, removed, so that
        // the game's own default applies to it.
        auto repair = [&](std::string what) { repairs.push_back({key, std::move(what)}); };
        const bool keyIsText = sqlite3_column_type(row, 0) == SQLITE_TEXT;
        const bool hasSum = sqlite3_column_type(row, 2) == SQLITE_INTEGER;
        const int64_t sum = sqlite3_column_int64(row, 2);
        auto sumMatches = [&](int64_t expected) { return !summed || (keyIsText && hasSum && sum == expected); };
        Entry entry;
        switch (sqlite3_column_type(row, 1)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 value = sqlite3_column_int64(row, 1);
                if (!sumMatches(RowSum(key, int64_t{value}))) {
                    repair("damaged (its check sum does not match): removed");
                    continue;
                }
                entry.value = static_cast<int32_t>(std::clamp<sqlite3_int64>(value, std::numeric_limits<int32_t>::min(),
                                                                             std::numeric_limits<int32_t>::max()));
                if (std::get<int32_t>(entry.value) != value) {
                    repair("whole number " + std::to_string(value) + " beyond 32 bits: now " +
                           std::to_string(std::get<int32_t>(entry.value)));
                }
                break;
            }
            case SQLITE_FLOAT: {
                const double value = sqlite3_column_double(row, 1);
                if (!sumMatches(RowSum(key, value))) {
                    repair("damaged (its check sum does not match): removed");
                    continue;
                }
                constexpr double kLargest = std::numeric_limits<float>::max();
                if (std::isfinite(value) && std::fabs(value) > kLargest) {
                    // Converting it to float would be undefined.
                    entry.value = static_cast<float>(std::copysign(kLargest, value));
                    char text[64];
                    std::snprintf(text, sizeof text, "number %g too large for a float: now %g", value,
                                  static_cast<double>(std::get<float>(entry.value)));
                    repair(text);
                } else {
                    entry.value = static_cast<float>(value);
                }
                break;
            }
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
                std::string value(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(row, 1)));
                if (!sumMatches(RowSum(key, std::string_view(value)))) {
                    repair("damaged (its check sum does not match): removed");
                    continue;
                }
                entry.value = std::move(value);
                break;
            }
            default: repair("holds no number or text: removed"); continue;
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

const std::vector<std::string>& ProfileStore::RepairedKeys() const { return repairedKeys; }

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

int ProfileStore::BindRow(sqlite3_stmt* statement, std::string_view key, const Entry& entry) {
    // SQLITE_STATIC: the bytes stay valid until the statement is reset, so SQLite need not copy them. An empty
    // view may have no data pointer, which SQLite would bind as NULL rather than as "".
    int rc =
        sqlite3_bind_text(statement, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int64_t sum = 0;
    if (const auto* integer = std::get_if<int32_t>(&entry.value)) {
        rc = rc ? rc : sqlite3_bind_int(statement, 2, *integer);
        sum = RowSum(key, int64_t{*integer});
    } else if (const auto* real = std::get_if<float>(&entry.value)) {
        rc = rc ? rc : sqlite3_bind_double(statement, 2, static_cast<double>(*real));
        sum = RowSum(key, static_cast<double>(*real));
    } else {
        const std::string& text = std::get<std::string>(entry.value);
        rc = rc ? rc : sqlite3_bind_text(statement, 2, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
        sum = RowSum(key, std::string_view(text));
    }
    return rc ? rc : sqlite3_bind_int64(statement, 3, sum);
}

bool ProfileStore::WriteEntry(std::string_view key, const Entry& entry) {
    // In autocommit mode the single statement is its own transaction, committed (and synced) when step returns.
    int rc = BindRow(upsert, key, entry);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(upsert);
    }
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
