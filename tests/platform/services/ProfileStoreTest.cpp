#include "platform/services/ProfileStore.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Log.h"

namespace lr {
namespace {

namespace fs = std::filesystem;
using Value = std::variant<int32_t, float, std::string>;

// ---------------------------------------------------------------------------------------------------------------
// Helpers

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "lr-profile-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
        }
        path = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        fs::remove_all(path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    fs::path path;
};

struct LogLine {
    LogLevel level;
    std::string text;
};

// Records every line logged while it exists (the checkpoint thread may log too, hence the mutex).
class LogCapture {
public:
    LogCapture() {
        previous = SetLogSink([this](LogLevel level, std::string_view text) {
            std::lock_guard lock(mutex);
            lines.push_back({level, std::string(text)});
        });
    }
    ~LogCapture() { SetLogSink(std::move(previous)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }
    void Clear() {
        std::lock_guard lock(mutex);
        lines.clear();
    }

private:
    std::mutex mutex;
    std::vector<LogLine> lines;
    LogSink previous;
};

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Compares a file with the bytes expected in it, reporting only sizes and the first difference (never the bytes).
testing::AssertionResult HasBytes(const fs::path& path, const std::string& expected) {
    const std::string actual = ReadBytes(path);
    if (actual == expected) {
        return testing::AssertionSuccess();
    }
    size_t first = 0;
    while (first < actual.size() && first < expected.size() && actual[first] == expected[first]) {
        ++first;
    }
    return testing::AssertionFailure() << path << " has " << actual.size() << " bytes, expected " << expected.size()
                                       << "; first difference at offset " << first;
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

fs::path WithSuffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

std::string RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xff);
    }
    return bytes;
}

// Runs SQL on a file through a connection of the test's own, outside the store.
class Sql {
public:
    explicit Sql(const fs::path& file, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
        if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db);
        }
    }
    ~Sql() { sqlite3_close_v2(db); }
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    void Exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (message ? message : "?");
        }
        sqlite3_free(message);
    }

    // The first column of the first row as text ("" when there is no row or it is NULL).
    std::string Text(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        std::string result;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
        } else if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0)) {
            result.assign(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                          static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
        }
        sqlite3_finalize(statement);
        return result;
    }

    sqlite3* db = nullptr;
};

std::string FloatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", bits);
    return text;
}

void Write(ProfileStore& store, std::string_view key, const Value& value) {
    if (const auto* integer = std::get_if<int32_t>(&value)) {
        store.SetInt(key, *integer);
    } else if (const auto* real = std::get_if<float>(&value)) {
        store.SetFloat(key, *real);
    } else {
        store.SetString(key, std::get<std::string>(value));
    }
}

// Checks that `key` holds exactly `value` — same type, same bits — and reads as absent through the other types.
void ExpectHolds(const ProfileStore& store, std::string_view key, const Value& value) {
    EXPECT_TRUE(store.HasKey(key));
    if (const auto* integer = std::get_if<int32_t>(&value)) {
        EXPECT_EQ(store.GetInt(key), *integer);
    } else {
        EXPECT_EQ(store.GetInt(key), 0);
    }
    if (const auto* real = std::get_if<float>(&value)) {
        EXPECT_EQ(FloatBits(store.GetFloat(key)), FloatBits(*real));
    } else {
        EXPECT_EQ(FloatBits(store.GetFloat(key)), FloatBits(0.0f));
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        EXPECT_EQ(store.GetString(key), *text);
    } else {
        EXPECT_EQ(store.GetString(key), "");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Basic reads and writes

class ProfileStoreTest : public testing::Test {
protected:
    std::unique_ptr<ProfileStore> Open() {
        auto store = ProfileStore::Open(folder.path);
        EXPECT_NE(store, nullptr);
        return store;
    }

    // Closes the store (final checkpoint) and opens the same folder again.
    void Reopen(std::unique_ptr<ProfileStore>& store) {
        store.reset();
        store = Open();
    }

    fs::path ProfileFile() const { return folder.path / "profile.db"; }

    TempFolder folder;
    LogCapture log;
};

TEST_F(ProfileStoreTest, FreshProfileReadsEveryKeyAsAbsent) {
    auto store = Open();
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->HasKey("TotalKeys"));
    EXPECT_EQ(store->GetInt("TotalKeys"), 0);
    EXPECT_EQ(store->GetFloat("HighScore"), 0.0f);
    EXPECT_EQ(store->GetString("userName"), "");
    EXPECT_EQ(store->FilePath(), ProfileFile());
    EXPECT_TRUE(fs::is_regular_file(ProfileFile()));
    EXPECT_TRUE(store->SetAsidePath().empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ProfileStoreTest, CreatesAMissingFolder) {
    const fs::path nested = folder.path / "data" / "lanerunner";
    auto store = ProfileStore::Open(nested);
    ASSERT_NE(store, nullptr);
    store->SetInt("Coins", 12);
    store.reset();
    store = ProfileStore::Open(nested);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Coins"), 12);
    EXPECT_EQ(store->FilePath(), nested / "profile.db");
}

TEST_F(ProfileStoreTest, FolderThatIsAFileGivesNoStoreAndOneError) {
    struct Case {
        const char* name;
        fs::path folder;
    };
    const fs::path plainFile = folder.path / "plain";
    WriteBytes(plainFile, "not a folder");
    const Case cases[] = {
        {"the folder is a regular file", plainFile},
        {"the folder would be inside a regular file", plainFile / "profile"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        log.Clear();
        EXPECT_EQ(ProfileStore::Open(testCase.folder), nullptr);
        auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        EXPECT_TRUE(HasBytes(plainFile, "not a folder"));
    }
}

TEST_F(ProfileStoreTest, OverwriteKeepsTheLatestValue) {
    auto store = Open();
    for (int32_t coins = 1; coins <= 5; ++coins) {
        store->SetInt("Coins", coins);
        EXPECT_EQ(store->GetInt("Coins"), coins);
    }
    store->SetString("userName", "GUEST USER");
    store->SetString("userName", "Ada");
    store->SetFloat("HighScore", 10.5f);
    store->SetFloat("HighScore", 2.25f);
    Reopen(store);
    EXPECT_EQ(store->GetInt("Coins"), 5);
    EXPECT_EQ(store->GetString("userName"), "Ada");
    EXPECT_EQ(store->GetFloat("HighScore"), 2.25f);
}

TEST_F(ProfileStoreTest, WriteOfAnotherTypeReplacesTheValue) {
    const Value samples[] = {int32_t{42}, 8.5f, std::string("GUEST USER")};
    auto store = Open();
    int caseNumber = 0;
    for (const Value& from : samples) {
        for (const Value& to : samples) {
            if (from.index() == to.index()) {
                continue;
            }
            const std::string key = "key" + std::to_string(caseNumber++);
            Write(*store, key, from);
            Write(*store, key, to);
            SCOPED_TRACE(key + ": type " + std::to_string(from.index()) + " -> " + std::to_string(to.index()));
            ExpectHolds(*store, key, to);
        }
    }
    Reopen(store);
    caseNumber = 0;
    for (const Value& from : samples) {
        for (const Value& to : samples) {
            if (from.index() == to.index()) {
                continue;
            }
            const std::string key = "key" + std::to_string(caseNumber++);
            SCOPED_TRACE(key + " after reopening");
            ExpectHolds(*store, key, to);
        }
    }
}

TEST_F(ProfileStoreTest, KeysAreCaseSensitive) {
    auto store = Open();
    store->SetInt("magnetUpgradeTimes", 3);
    store->SetInt("MagnetUpgradeTimes", 5);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "while open" : "after reopening");
        EXPECT_EQ(store->GetInt("magnetUpgradeTimes"), 3);
        EXPECT_EQ(store->GetInt("MagnetUpgradeTimes"), 5);
        EXPECT_FALSE(store->HasKey("MAGNETUPGRADETIMES"));
        EXPECT_FALSE(store->HasKey("magnetupgradetimes"));
        Reopen(store);
    }
}

TEST_F(ProfileStoreTest, NaNIsRefusedAndLeavesTheKeyUnchanged) {
    auto store = Open();
    store->SetFloat("magnetTime", 8.0f);
    log.Clear();
    store->SetFloat("magnetTime", std::numeric_limits<float>::quiet_NaN());
    store->SetFloat("jetsTime", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store->GetFloat("magnetTime"), 8.0f);
    EXPECT_FALSE(store->HasKey("jetsTime"));
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    store->SetInt("Coins", 1);  // the refusal must not disturb later writes
    Reopen(store);
    EXPECT_EQ(store->GetFloat("magnetTime"), 8.0f);
    EXPECT_FALSE(store->HasKey("jetsTime"));
    EXPECT_EQ(store->GetInt("Coins"), 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Every kind of value, while the store is open and after reopening

struct RoundTripCase {
    const char* name;
    std::string key;
    Value value;
};

void PrintTo(const RoundTripCase& testCase, std::ostream* out) { *out << testCase.name; }

class ProfileStoreRoundTripTest : public ProfileStoreTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(ProfileStoreRoundTripTest, ValueSurvivesCloseAndReopen) {
    const RoundTripCase& testCase = GetParam();
    auto store = Open();
    Write(*store, testCase.key, testCase.value);
    {
        SCOPED_TRACE("while open");
        ExpectHolds(*store, testCase.key, testCase.value);
    }
    Reopen(store);
    SCOPED_TRACE("after reopening");
    ExpectHolds(*store, testCase.key, testCase.value);
}

const RoundTripCase kRoundTripCases[] = {
    {"IntZero", "Coins", int32_t{0}},
    {"IntPositive", "TotalKeys", int32_t{5}},
    {"IntNegative", "Coins", int32_t{-17}},
    {"IntMinimum", "Coins", std::numeric_limits<int32_t>::min()},
    {"IntMaximum", "Coins", std::numeric_limits<int32_t>::max()},
    {"FloatZero", "HighScore", 0.0f},
    {"FloatNegativeZero", "HighScore", -0.0f},
    {"FloatNotExactInDecimal", "HighScore", 0.1f},
    {"FloatIntegralStaysFloat", "shoesTime", 8.0f},
    {"FloatSmallestSubnormal", "HighScore", std::numeric_limits<float>::denorm_min()},
    {"FloatSmallestNormal", "HighScore", std::numeric_limits<float>::min()},
    {"FloatLargest", "HighScore", std::numeric_limits<float>::max()},
    {"FloatLowest", "HighScore", std::numeric_limits<float>::lowest()},
    {"FloatInfinity", "HighScore", std::numeric_limits<float>::infinity()},
    {"FloatNegativeInfinity", "HighScore", -std::numeric_limits<float>::infinity()},
    {"StringEmpty", "userName", std::string()},
    {"StringPlain", "userName", std::string("GUEST USER")},
    {"StringUnicode", "userName", std::string("Zoë 走る \xF0\x9F\x8F\x83")},
    {"StringWithNulByte", "userName", std::string("a\0b", 3)},
    {"StringLong", "userName", std::string(100000, 'r')},
    {"KeyEmpty", "", int32_t{7}},
    {"KeyUnicode", "\u00FCberLevel", int32_t{9}},
    {"KeyWithSpaces", "a key with spaces", 1.5f},
};

INSTANTIATE_TEST_SUITE_P(Values, ProfileStoreRoundTripTest, testing::ValuesIn(kRoundTripCases),
                         [](const testing::TestParamInfo<RoundTripCase>& param) { return param.param.name; });

// ---------------------------------------------------------------------------------------------------------------
// What reaches the file, and when

TEST_F(ProfileStoreTest, EveryWriteIsInTheFileBeforeSetReturns) {
    auto store = Open();
    store->SetInt("Coins", 250);
    store->SetFloat("HighScore", 1234.5f);
    store->SetString("userName", "Ada");
    // A second connection sees only committed data, so this reads what a crash at this moment would leave.
    Sql file(ProfileFile(), SQLITE_OPEN_READONLY);
    EXPECT_EQ(file.Text("SELECT value FROM profile WHERE key = 'Coins'"), "250");
    EXPECT_EQ(file.Text("SELECT value FROM profile WHERE key = 'HighScore'"), "1234.5");
    EXPECT_EQ(file.Text("SELECT value FROM profile WHERE key = 'userName'"), "Ada");
    EXPECT_EQ(file.Text("SELECT typeof(value) FROM profile WHERE key = 'Coins'"), "integer");
    EXPECT_EQ(file.Text("SELECT typeof(value) FROM profile WHERE key = 'HighScore'"), "real");
    EXPECT_EQ(file.Text("SELECT typeof(value) FROM profile WHERE key = 'userName'"), "text");
}

TEST_F(ProfileStoreTest, FileIsMarkedAsAProfileAndUsesAWriteAheadLog) {
    auto store = Open();
    store->SetInt("Coins", 1);
    store.reset();
    Sql file(ProfileFile(), SQLITE_OPEN_READONLY);
    EXPECT_EQ(file.Text("PRAGMA application_id"), std::to_string(0x4C525046));
    EXPECT_EQ(file.Text("PRAGMA user_version"), "2");
    EXPECT_EQ(file.Text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(file.Text("SELECT count(*) FROM profile"), "1");
}

TEST_F(ProfileStoreTest, ReadsComeFromTheCopyLoadedAtOpen) {
    auto store = Open();
    store->SetInt("Coins", 10);
    {
        // Changed behind the store's back: the store keeps answering from memory.
        Sql file(ProfileFile());
        file.Exec("UPDATE profile SET value = 99 WHERE key = 'Coins'");
    }
    EXPECT_EQ(store->GetInt("Coins"), 10);
}

TEST_F(ProfileStoreTest, CloseLeavesEveryValueInTheMainFile) {
    // Enough writes for the checkpoint thread to wake several times on the way.
    auto store = Open();
    for (int32_t i = 0; i < 1000; ++i) {
        store->SetInt("counter" + std::to_string(i % 10), i);
    }
    store->SetString("text", std::string(5000, 'x'));
    store.reset();
    // Copy the main file alone: had the log not been checkpointed at close, the copy would miss values.
    EXPECT_FALSE(fs::exists(folder.path / "profile.db-wal") && fs::file_size(folder.path / "profile.db-wal") > 0);
    TempFolder copy;
    fs::copy_file(ProfileFile(), copy.path / "profile.db");
    auto reopened = ProfileStore::Open(copy.path);
    ASSERT_NE(reopened, nullptr);
    for (int32_t k = 0; k < 10; ++k) {
        EXPECT_EQ(reopened->GetInt("counter" + std::to_string(k)), 990 + k);
    }
    EXPECT_EQ(reopened->GetString("text"), std::string(5000, 'x'));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ProfileStoreTest, WritesRefusedWhileTheFileIsLockedAreSavedLater) {
    auto store = Open();
    store->SetInt("Coins", 1);
    {
        // Another process (here: another connection) holds the write lock, so the store's writes give up quickly.
        Sql other(ProfileFile());
        other.Exec("BEGIN IMMEDIATE");
        log.Clear();
        store->SetInt("Coins", 2);
        store->SetString("userName", "Ada");
        EXPECT_EQ(store->GetInt("Coins"), 2);
        EXPECT_EQ(store->GetString("userName"), "Ada");
        auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);  // one warning for the whole run of failures
        EXPECT_EQ(lines[0].level, LogLevel::Warning);
        EXPECT_EQ(other.Text("SELECT value FROM profile WHERE key = 'Coins'"), "1");
        other.Exec("ROLLBACK");
    }
    store->SetInt("TotalKeys", 5);  // the next write that succeeds saves the others too
    Sql file(ProfileFile(), SQLITE_OPEN_READONLY);
    EXPECT_EQ(file.Text("SELECT value FROM profile WHERE key = 'Coins'"), "2");
    EXPECT_EQ(file.Text("SELECT value FROM profile WHERE key = 'userName'"), "Ada");
    EXPECT_EQ(file.Text("SELECT value FROM profile WHERE key = 'TotalKeys'"), "5");
}

// The listener (the browser build copies the file to the page's storage from it) hears each write that reached
// the file, with the value already in it, and not the ones the file refused.
TEST_F(ProfileStoreTest, TheWriteListenerHearsEveryWriteThatReachedTheFile) {
    auto store = Open();
    std::vector<std::string> heard;
    store->SetWriteListener([&] {
        Sql file(ProfileFile(), SQLITE_OPEN_READONLY);
        heard.push_back(file.Text("SELECT group_concat(key || '=' || value, ',') FROM profile"));
    });
    store->SetInt("Coins", 1);
    store->SetString("userName", "Ada");
    {
        Sql other(ProfileFile());
        other.Exec("BEGIN IMMEDIATE");
        store->SetInt("Coins", 2);
        other.Exec("ROLLBACK");
    }
    store->SetFloat("HighScore", 12.5f);  // saves the refused value too
    const std::vector<std::string> expected = {"Coins=1", "Coins=1,userName=Ada",
                                               "Coins=2,HighScore=12.5,userName=Ada"};
    EXPECT_EQ(heard, expected);
}

TEST_F(ProfileStoreTest, ValueRefusedWhileLockedIsSavedAtClose) {
    auto store = Open();
    {
        Sql other(ProfileFile());
        other.Exec("BEGIN IMMEDIATE");
        store->SetInt("Coins", 3);
        other.Exec("ROLLBACK");
    }
    Reopen(store);
    EXPECT_EQ(store->GetInt("Coins"), 3);
}

TEST_F(ProfileStoreTest, LeftoversWithoutTheirDatabaseAreNotReplayedIntoAFreshProfile) {
    // A log of some other database, left behind with no profile.db (as if the file had been deleted by hand), and
    // a half-built fresh profile from a first start that was killed.
    const fs::path other = folder.path / "other.db";
    {
        Sql otherDb(other);
        otherDb.Exec("PRAGMA journal_mode = WAL");
        sqlite3_wal_autocheckpoint(otherDb.db, 0);
        otherDb.Exec("CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('x', 1)");
        fs::copy_file(WithSuffix(other, "-wal"), folder.path / "profile.db-wal");
    }
    WriteBytes(folder.path / "profile.db.new", RandomBytes(3000, 7));

    auto store = Open();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->SetAsidePath().empty());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(fs::exists(folder.path / "profile.db.new"));
    store->SetInt("Coins", 4);
    Reopen(store);
    EXPECT_EQ(store->GetInt("Coins"), 4);
    EXPECT_TRUE(store->SetAsidePath().empty());
    EXPECT_TRUE(log.Lines().empty());
}

// ---------------------------------------------------------------------------------------------------------------
// Damaged files

// Writes a real profile with enough values to fill several pages.
void MakeRealProfile(const fs::path& folder) {
    auto store = ProfileStore::Open(folder);
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < 200; ++i) {
        store->SetString("name" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
    }
    store->SetInt("Coins", 777);
}

// Replaces the first `from` in the file's bytes by `to` (same length): a damaged schema, as a flipped bit leaves it.
void ReplaceBytes(const fs::path& file, std::string_view from, std::string_view to) {
    ASSERT_EQ(from.size(), to.size());
    std::string bytes = ReadBytes(file);
    const size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
    WriteBytes(file, bytes);
}

void Truncate(const fs::path& file, uintmax_t size) {
    std::error_code error;
    fs::resize_file(file, size, error);
    ASSERT_FALSE(error) << error.message();
}

struct DamageCase {
    const char* name;
    void (*make)(const fs::path& folder);
};

void PrintTo(const DamageCase& testCase, std::ostream* out) { *out << testCase.name; }

const DamageCase kDamageCases[] = {
    {"Garbage", [](const fs::path& folder) { WriteBytes(folder / "profile.db", RandomBytes(10000, 1)); }},
    {"GarbageWithSQLiteMagic",
     [](const fs::path& folder) {
         WriteBytes(folder / "profile.db", std::string("SQLite format 3", 16) + RandomBytes(8176, 2));
     }},
    {"TruncatedToHalf",
     [](const fs::path& folder) {
         MakeRealProfile(folder);
         Truncate(folder / "profile.db", fs::file_size(folder / "profile.db") / 2);
     }},
    {"TruncatedTo100Bytes",
     [](const fs::path& folder) {
         MakeRealProfile(folder);
         Truncate(folder / "profile.db", 100);
     }},
    {"ZeroLength", [](const fs::path& folder) { WriteBytes(folder / "profile.db", ""); }},
    {"OtherDatabase",
     [](const fs::path& folder) {
         Sql other(folder / "profile.db");
         other.Exec("CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('Ada', 3)");
     }},
    {"OtherDatabaseWithATableCalledProfile",
     [](const fs::path& folder) {
         Sql other(folder / "profile.db");
         other.Exec("CREATE TABLE profile (key TEXT, value); INSERT INTO profile VALUES ('Coins', 3)");
     }},
    {"FailsIntegrityCheck",
     [](const fs::path& folder) {
         // The values still read, but the header points the free-page list at a page that does not exist; only
         // the integrity check notices.
         MakeRealProfile(folder);
         std::string bytes = ReadBytes(folder / "profile.db");
         ASSERT_GT(bytes.size(), 100u);
         const unsigned char freelist[8] = {0x00, 0x00, 0x27, 0x0f, 0x00, 0x00, 0x00, 0x01};  // trunk 9999, 1 page
         std::memcpy(bytes.data() + 32, freelist, sizeof freelist);
         WriteBytes(folder / "profile.db", bytes);
     }},
    {"NotAFile", [](const fs::path& folder) { fs::create_directory(folder / "profile.db"); }},
    {"WrongApplicationId",
     [](const fs::path& folder) {
         MakeRealProfile(folder);
         Sql(folder / "profile.db").Exec("PRAGMA application_id = 1234");
     }},
    {"SchemaThatDoesNotParse",
     [](const fs::path& folder) {
         MakeRealProfile(folder);
         ReplaceBytes(folder / "profile.db", "WITHOUT ROWID", "WITHOUT ROWIE");
     }},
    {"SchemaWithoutTheValueColumn",
     [](const fs::path& folder) {
         MakeRealProfile(folder);
         ReplaceBytes(folder / "profile.db", "value NOT NULL", "valuf NOT NULL");
     }},
    {"IntegrityCheckThatErrors",
     [](const fs::path& folder) {
         // One flipped bit in the stored table definition: the values still read, but checking the rows calls a
         // function that does not exist, an ordinary error rather than "corrupt".
         MakeRealProfile(folder);
         ReplaceBytes(folder / "profile.db", "typeof(value) = 'integer'", "vypeof(value) = 'integer'");
     }},
    {"IntegrityCheckThatFindsABadRow",
     [](const fs::path& folder) {
         MakeRealProfile(folder);
         ReplaceBytes(folder / "profile.db", "typeof(value) = 'text'", "typeof(value) = 'texu'");
     }},
};

class ProfileStoreDamageTest : public ProfileStoreTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(ProfileStoreDamageTest, DamagedFileIsKeptAsideAndAFreshProfileStarts) {
    GetParam().make(folder.path);
    ASSERT_FALSE(HasFatalFailure());
    const bool isFile = fs::is_regular_file(ProfileFile());
    const std::string original = isFile ? ReadBytes(ProfileFile()) : "";
    log.Clear();

    auto store = Open();
    ASSERT_NE(store, nullptr);

    // Kept aside, beside the profile, byte for byte.
    const fs::path aside = store->SetAsidePath();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(aside.parent_path(), folder.path);
    EXPECT_TRUE(std::regex_match(aside.filename().string(), std::regex(R"(profile\.db\.damaged-\d{8}-\d{6})")))
        << aside;
    ASSERT_TRUE(fs::exists(aside));
    if (isFile) {
        EXPECT_TRUE(HasBytes(aside, original));
    }

    // Exactly one warning, naming the kept file.
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_NE(lines[0].text.find(aside.string()), std::string::npos) << lines[0].text;

    // A fresh profile that works and lasts.
    EXPECT_FALSE(store->HasKey("Coins"));
    store->SetInt("Coins", 5);
    store->SetString("userName", "GUEST USER");
    log.Clear();
    Reopen(store);
    EXPECT_EQ(store->GetInt("Coins"), 5);
    EXPECT_EQ(store->GetString("userName"), "GUEST USER");
    EXPECT_TRUE(store->SetAsidePath().empty());
    EXPECT_TRUE(log.Lines().empty());
    if (isFile) {
        EXPECT_TRUE(HasBytes(aside, original));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileStoreDamageTest, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& param) { return param.param.name; });

TEST_F(ProfileStoreTest, ProfileLockedByAnotherProcessIsNeverMovedAside) {
    {
        auto store = Open();
        store->SetInt("Coins", 321);
    }
    const std::string original = ReadBytes(ProfileFile());
    {
        // An exclusive lock (as a database tool might hold) makes every read fail with SQLITE_BUSY: an error that
        // says nothing about the file, so the profile must stay where it is.
        Sql other(ProfileFile());
        other.Exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT");
        log.Clear();
        EXPECT_EQ(ProfileStore::Open(folder.path), nullptr);
        auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
    }
    EXPECT_TRUE(HasBytes(ProfileFile(), original));
    for (const auto& entry : fs::directory_iterator(folder.path)) {
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
    }
    auto store = Open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Coins"), 321);
}

TEST_F(ProfileStoreTest, DamagedFileTakesItsLogAndSharedMemoryAlong) {
    const std::string db = RandomBytes(8192, 3);
    const std::string wal = RandomBytes(5000, 4);
    WriteBytes(ProfileFile(), db);
    WriteBytes(WithSuffix(ProfileFile(), "-wal"), wal);
    WriteBytes(WithSuffix(ProfileFile(), "-shm"), RandomBytes(32768, 5));

    auto store = Open();
    ASSERT_NE(store, nullptr);
    const fs::path aside = store->SetAsidePath();
    ASSERT_FALSE(aside.empty());
    EXPECT_TRUE(HasBytes(aside, db));
    EXPECT_TRUE(HasBytes(WithSuffix(aside, "-wal"), wal));
    // The shared-memory file is only an index of the log, which SQLite rebuilds when it looks at the file; it
    // moves along but its bytes are not kept.
    EXPECT_TRUE(fs::exists(WithSuffix(aside, "-shm")));
    EXPECT_FALSE(HasBytes(WithSuffix(ProfileFile(), "-wal"), wal));
    store->SetInt("Coins", 6);
    Reopen(store);
    EXPECT_EQ(store->GetInt("Coins"), 6);
}

TEST_F(ProfileStoreTest, SetAsideNameThatIsTakenGetsACounter) {
    // Occupy the names for the next few seconds, so that the store's own time stamp is surely among them.
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> taken;
    for (int second = 0; second < 10; ++second) {
        std::time_t at = now + second;
        std::tm local{};
        localtime_r(&at, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        taken.push_back(folder.path / (std::string("profile.db.damaged-") + stamp));
        WriteBytes(taken.back(), "older");
    }
    WriteBytes(ProfileFile(), RandomBytes(5000, 6));

    auto store = Open();
    ASSERT_NE(store, nullptr);
    const std::string name = store->SetAsidePath().filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(profile\.db\.damaged-\d{8}-\d{6}-2)"))) << name;
    EXPECT_TRUE(HasBytes(store->SetAsidePath(), RandomBytes(5000, 6)));
    for (const fs::path& older : taken) {
        EXPECT_TRUE(HasBytes(older, "older"));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Rows that do not read back as written: that key alone is repaired, every other value stays

// The progress of a player who has played for a while, as the game writes it.
const std::vector<std::pair<std::string, Value>> kProgress = {
    {"Coins", int32_t{48210}},          {"HighScore", 91234.5f},
    {"TotalHoverBoard", int32_t{7}},    {"playerunlocked0", int32_t{1}},
    {"playerunlocked1", int32_t{1}},    {"playerunlocked2", int32_t{0}},
    {"selectedPlayer", int32_t{1}},     {"musicsetting", int32_t{1}},
    {"soundsetting", int32_t{0}},       {"privacypanel", int32_t{1}},
    {"userName", std::string("Ada")},   {"TutorialPlayed", int32_t{1}},
    {"magnetUpgradeTimes", int32_t{4}}, {"shoesTime", 14.5f},
};

// A profile as the first format of the store wrote it: the same table without check sums, user_version 1.
void MakeFirstFormatProfile(const fs::path& folder, const char* extraRows) {
    Sql file(folder / "profile.db");
    std::string sql =
        "PRAGMA journal_mode = WAL; PRAGMA application_id = 1280462918; PRAGMA user_version = 1;"
        "CREATE TABLE profile (key TEXT PRIMARY KEY NOT NULL, value NOT NULL CHECK (typeof(value) = 'integer' OR "
        "typeof(value) = 'real' OR typeof(value) = 'text')) WITHOUT ROWID;";
    for (const auto& [key, value] : kProgress) {
        std::string literal;
        if (const auto* integer = std::get_if<int32_t>(&value)) {
            literal = std::to_string(*integer);
        } else if (const auto* real = std::get_if<float>(&value)) {
            char text[64];
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(*real));
            literal = std::string(text) + (std::strpbrk(text, ".e") ? "" : ".0");
        } else {
            literal = "'" + std::get<std::string>(value) + "'";
        }
        sql += "INSERT INTO profile VALUES ('" + key + "', " + literal + ");";
    }
    sql += extraRows;
    file.Exec(sql.c_str());
}

struct RepairCase {
    const char* name;
    void (*make)(const fs::path& folder);
    const char* key;               // the key repaired
    std::optional<Value> becomes;  // its value afterwards (none: absent)
};

void PrintTo(const RepairCase& testCase, std::ostream* out) { *out << testCase.name; }

void MakeCurrentProfile(const fs::path& folder) {
    auto store = ProfileStore::Open(folder);
    ASSERT_NE(store, nullptr);
    for (const auto& [key, value] : kProgress) {
        Write(*store, key, value);
    }
    store->SetInt("TotalKeys", 3);
}

const RepairCase kRepairCases[] = {
    {"WholeNumberBeyond32Bits",
     [](const fs::path& folder) {
         MakeFirstFormatProfile(folder, "INSERT INTO profile VALUES ('TotalKeys', 1099511627776)");
     },
     "TotalKeys", Value{std::numeric_limits<int32_t>::max()}},
    {"NegativeWholeNumberBeyond32Bits",
     [](const fs::path& folder) {
         MakeFirstFormatProfile(folder, "INSERT INTO profile VALUES ('TotalKeys', -1099511627776)");
     },
     "TotalKeys", Value{std::numeric_limits<int32_t>::min()}},
    {"NumberTooLargeForAFloat",
     [](const fs::path& folder) { MakeFirstFormatProfile(folder, "INSERT INTO profile VALUES ('TotalKeys', -1e300)"); },
     "TotalKeys", Value{-std::numeric_limits<float>::max()}},
    {"ValueChangedBehindTheStoresBack",
     [](const fs::path& folder) {
         MakeCurrentProfile(folder);
         Sql(folder / "profile.db").Exec("UPDATE profile SET value = 99999 WHERE key = 'TotalKeys'");
     },
     "TotalKeys", std::nullopt},
    {"TypeChangedBehindTheStoresBack",
     [](const fs::path& folder) {
         MakeCurrentProfile(folder);
         Sql(folder / "profile.db").Exec("UPDATE profile SET value = '3' WHERE key = 'TotalKeys'");
     },
     "TotalKeys", std::nullopt},
    {"CheckSumChanged",
     [](const fs::path& folder) {
         MakeCurrentProfile(folder);
         Sql(folder / "profile.db").Exec("UPDATE profile SET sum = sum + 1 WHERE key = 'TotalKeys'");
     },
     "TotalKeys", std::nullopt},
};

class ProfileStoreRepairTest : public ProfileStoreTest, public testing::WithParamInterface<RepairCase> {};

TEST_P(ProfileStoreRepairTest, ThatKeyAloneIsRepairedAndEveryOtherValueStays) {
    GetParam().make(folder.path);
    ASSERT_FALSE(HasFatalFailure());
    const std::string original = ReadBytes(ProfileFile());
    log.Clear();

    auto store = Open();
    ASSERT_NE(store, nullptr);
    for (const auto& [key, value] : kProgress) {
        SCOPED_TRACE(key);
        ExpectHolds(*store, key, value);
    }
    if (GetParam().becomes) {
        ExpectHolds(*store, GetParam().key, *GetParam().becomes);
    } else {
        EXPECT_FALSE(store->HasKey(GetParam().key));
    }
    EXPECT_EQ(store->RepairedKeys(), std::vector<std::string>{GetParam().key});

    // One warning naming the key and the copy of the file as it was.
    const fs::path aside = store->SetAsidePath();
    ASSERT_FALSE(aside.empty());
    EXPECT_TRUE(HasBytes(aside, original));
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_NE(lines[0].text.find(std::string("\"") + GetParam().key + "\""), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find(aside.string()), std::string::npos) << lines[0].text;

    // The repair is in the file: the next start finds nothing wrong.
    log.Clear();
    Reopen(store);
    EXPECT_TRUE(store->RepairedKeys().empty());
    EXPECT_TRUE(store->SetAsidePath().empty());
    EXPECT_TRUE(log.Lines().empty());
    for (const auto& [key, value] : kProgress) {
        ExpectHolds(*store, key, value);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ProfileStoreRepairTest, testing::ValuesIn(kRepairCases),
                         [](const testing::TestParamInfo<RepairCase>& param) { return param.param.name; });

// Files that read but cannot be kept as they are: the file goes aside byte for byte, and the fresh profile takes
// every value that read (the progress stays; only a damaged row is lost).
struct SalvageCase {
    const char* name;
    void (*make)(const fs::path& folder);
    const char* lost;  // the key whose row was damaged, or nullptr
};

void PrintTo(const SalvageCase& testCase, std::ostream* out) { *out << testCase.name; }

void SetHeaderByte(const fs::path& file, size_t at, unsigned char value) {
    std::string bytes = ReadBytes(file);
    ASSERT_GT(bytes.size(), at);
    bytes[at] = static_cast<char>(value);
    WriteBytes(file, bytes);
}

const SalvageCase kSalvageCases[] = {
    // SQLite opens a file whose header names a write version it does not know read-only: every write of the game
    // would fail from then on.
    {"WriteVersionFromTheFuture",
     [](const fs::path& folder) {
         MakeCurrentProfile(folder);
         SetHeaderByte(folder / "profile.db", 18, 3);
     },
     nullptr},
    // A flipped bit in the name the schema gives the table: it reads and checks well, but the table cannot be
    // rebuilt to repair the damaged row.
    {"TableNameDamagedBesideADamagedRow",
     [](const fs::path& folder) {
         MakeCurrentProfile(folder);
         Sql(folder / "profile.db").Exec("UPDATE profile SET sum = sum + 1 WHERE key = 'TotalKeys'");
         ReplaceBytes(folder / "profile.db", "tableprofileprofile", "tableprofileproFile");
     },
     "TotalKeys"},
};

class ProfileStoreSalvageTest : public ProfileStoreTest, public testing::WithParamInterface<SalvageCase> {};

TEST_P(ProfileStoreSalvageTest, TheFileGoesAsideAndAFreshProfileKeepsEveryValueThatRead) {
    GetParam().make(folder.path);
    ASSERT_FALSE(HasFatalFailure());
    // What the file holds for the store to keep: the WAL is empty once the test's own connections are closed.
    const std::string original = ReadBytes(ProfileFile());
    log.Clear();

    auto store = Open();
    ASSERT_NE(store, nullptr);
    const fs::path aside = store->SetAsidePath();
    ASSERT_FALSE(aside.empty());
    EXPECT_TRUE(HasBytes(aside, original));
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_NE(lines[0].text.find(aside.string()), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("values that read"), std::string::npos) << lines[0].text;
    for (const auto& [key, value] : kProgress) {
        SCOPED_TRACE(key);
        ExpectHolds(*store, key, value);
    }
    if (GetParam().lost) {
        EXPECT_FALSE(store->HasKey(GetParam().lost));
    } else {
        EXPECT_EQ(store->GetInt("TotalKeys"), 3);
    }

    // The fresh profile takes writes and the next start finds nothing wrong.
    store->SetInt("Coins", 50000);
    log.Clear();
    Reopen(store);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(store->SetAsidePath().empty());
    EXPECT_EQ(store->GetInt("Coins"), 50000);
    EXPECT_EQ(store->GetString("userName"), "Ada");
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileStoreSalvageTest, testing::ValuesIn(kSalvageCases),
                         [](const testing::TestParamInfo<SalvageCase>& param) { return param.param.name; });

TEST_F(ProfileStoreTest, ProfileOfTheFirstFormatGetsItsCheckSumsAndKeepsEveryValue) {
    MakeFirstFormatProfile(folder.path, "INSERT INTO profile VALUES ('TotalKeys', 2)");
    log.Clear();
    auto store = Open();
    ASSERT_NE(store, nullptr);
    for (const auto& [key, value] : kProgress) {
        ExpectHolds(*store, key, value);
    }
    EXPECT_EQ(store->GetInt("TotalKeys"), 2);
    EXPECT_TRUE(store->SetAsidePath().empty());
    EXPECT_TRUE(log.Lines().empty());
    store.reset();
    {
        Sql file(ProfileFile(), SQLITE_OPEN_READONLY);
        EXPECT_EQ(file.Text("PRAGMA user_version"), "2");
        EXPECT_EQ(file.Text("SELECT count(*) FROM profile WHERE typeof(sum) = 'integer'"),
                  std::to_string(kProgress.size() + 1));
    }
    store = Open();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(store->GetInt("TotalKeys"), 2);
}

// Every single flipped bit of a real profile: the store opens, and either every value reads as written, or the
// keys it repaired are named and a copy of the file is kept, or the whole file is kept aside and a fresh profile
// starts. Nothing in between: no value silently changed, no key that was not there.
TEST_F(ProfileStoreTest, RandomBitFlipsNeverCostMoreThanTheFlippedKeyAndNeverStopTheGame) {
    MakeCurrentProfile(folder.path);
    ASSERT_FALSE(HasFatalFailure());
    const std::string original = ReadBytes(ProfileFile());
    ASSERT_GT(original.size(), 4096u);
    std::vector<std::pair<std::string, Value>> expected = kProgress;
    expected.emplace_back("TotalKeys", int32_t{3});

    std::mt19937 random(20);
    int kept = 0, repaired = 0, setAside = 0;
    constexpr int kFlips = 600;
    for (int flip = 0; flip < kFlips; ++flip) {
        const size_t bit = random() % (original.size() * 8);
        SCOPED_TRACE("byte " + std::to_string(bit / 8) + " bit " + std::to_string(bit % 8));
        TempFolder trial;
        std::string bytes = original;
        bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
        WriteBytes(trial.path / "profile.db", bytes);
        log.Clear();

        auto store = ProfileStore::Open(trial.path);
        ASSERT_NE(store, nullptr);
        const auto lines = log.Lines();
        if (!store->RepairedKeys().empty() || !store->SetAsidePath().empty()) {
            ASSERT_FALSE(store->SetAsidePath().empty());
            EXPECT_TRUE(HasBytes(store->SetAsidePath(), bytes));
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].level, LogLevel::Warning);
        } else {
            EXPECT_TRUE(lines.empty()) << lines[0].text;
        }
        if (store->RepairedKeys().empty() && !store->SetAsidePath().empty()) {
            // Moved aside: a fresh profile, empty, or one that took every value of a file that read but could
            // not be kept (its header's write version).
            ++setAside;
            const size_t present = static_cast<size_t>(
                std::count_if(expected.begin(), expected.end(), [&](const auto& e) { return store->HasKey(e.first); }));
            EXPECT_TRUE(present == 0 || present == expected.size()) << present;
            if (present == expected.size()) {
                for (const auto& [key, value] : expected) ExpectHolds(*store, key, value);
            }
            continue;
        }
        store->RepairedKeys().empty() ? ++kept : ++repaired;
        // Each value reads as written or, its row repaired, as absent (a flip in a key's name repairs the damaged
        // name, and the real key reads as absent); never as another value, and no key appears that was not there.
        const size_t repairs = store->RepairedKeys().size();
        size_t absent = 0;
        for (const auto& [key, value] : expected) {
            SCOPED_TRACE(key);
            if (!store->HasKey(key)) {
                ++absent;
            } else {
                ExpectHolds(*store, key, value);
            }
        }
        EXPECT_LE(absent, repairs);
        for (const std::string& key : store->RepairedKeys()) {
            EXPECT_FALSE(store->HasKey(key)) << key;
        }
        if (HasFailure()) {
            break;
        }
    }
    // The sample reaches all three outcomes.
    EXPECT_GT(kept, 0);
    EXPECT_GT(repaired, 0);
    EXPECT_GT(setAside, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Crash durability: a writer killed at random moments never loses an acknowledged write

// The writer's actions, in order: for each value v = base, base+1, … it sets "coins" = v, then "distance" = v,
// then "name" = NameFor(v), and acknowledges each one after its Set has returned.
constexpr int kKinds = 3;

std::string NameFor(int32_t value) {
    // Lengths vary up to several pages, so that some writes spill into overflow pages.
    std::string name = "runner-" + std::to_string(value) + "-";
    name.append(static_cast<size_t>(value % 7) * 900, static_cast<char>('a' + value % 26));
    return name;
}

int32_t ValueOfName(const std::string& name) {
    if (name.rfind("runner-", 0) != 0) {
        return 0;
    }
    return static_cast<int32_t>(std::strtol(name.c_str() + 7, nullptr, 10));
}

struct Ack {
    int32_t kind;
    int32_t value;
};

// The child's whole life: only the store, write(2) and _exit — nothing of the test framework.
[[noreturn]] void RunWriter(const fs::path& folder, int ackPipe) {
    auto store = ProfileStore::Open(folder);
    if (!store) {
        _exit(3);
    }
    int32_t base = std::max({store->GetInt("coins"), static_cast<int32_t>(store->GetFloat("distance")),
                             ValueOfName(store->GetString("name"))}) +
                   1;
    for (int32_t value = base;; ++value) {
        store->SetInt("coins", value);
        Ack ack{0, value};
        if (write(ackPipe, &ack, sizeof ack) != sizeof ack) {
            _exit(4);
        }
        store->SetFloat("distance", static_cast<float>(value));
        ack.kind = 1;
        if (write(ackPipe, &ack, sizeof ack) != sizeof ack) {
            _exit(4);
        }
        store->SetString("name", NameFor(value));
        ack.kind = 2;
        if (write(ackPipe, &ack, sizeof ack) != sizeof ack) {
            _exit(4);
        }
    }
}

// Reads one acknowledgement; false at end of stream. The long poll only guards against a hung writer.
bool ReadAck(int fd, Ack& ack) {
    pollfd waitFor{fd, POLLIN, 0};
    if (poll(&waitFor, 1, 30000) <= 0) {
        ADD_FAILURE() << "the writer stopped acknowledging";
        return false;
    }
    ssize_t got = read(fd, &ack, sizeof ack);
    if (got == 0) {
        return false;
    }
    if (got != sizeof ack) {
        ADD_FAILURE() << "short acknowledgement";
        return false;
    }
    return true;
}

// One writer's life and death: forks a writer on `folder`, waits for `acksBeforeKill` acknowledgements and then
// `spin` longer, kills it, and checks the profile it left against what it acknowledged. `stored` holds what the
// profile held before and is updated to what it holds now.
void KillWriterAndCheck(const fs::path& folder, int acksBeforeKill, std::chrono::microseconds spin,
                        int32_t (&stored)[kKinds], LogCapture& log) {
    const int32_t base = std::max({stored[0], stored[1], stored[2]}) + 1;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        RunWriter(folder, pipeEnds[1]);
    }
    close(pipeEnds[1]);

    int acked = 0;
    bool childAlive = true;
    Ack ack{};
    while (acked < acksBeforeKill && (childAlive = ReadAck(pipeEnds[0], ack))) {
        ASSERT_EQ(ack.kind, acked % kKinds);
        ASSERT_EQ(ack.value, base + acked / kKinds);
        ++acked;
    }
    // Kill at a random point inside the next write (or inside Open, for the early kills).
    for (const auto until = std::chrono::steady_clock::now() + spin; std::chrono::steady_clock::now() < until;) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(childAlive && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended on its own, status " << status;
    // Acknowledgements still in the pipe were sent before the kill and count too.
    while (ReadAck(pipeEnds[0], ack)) {
        ASSERT_EQ(ack.kind, acked % kKinds);
        ASSERT_EQ(ack.value, base + acked / kKinds);
        ++acked;
    }
    close(pipeEnds[0]);

    // Each key must hold its last acknowledged value — or, for the one write that was under way when the kill
    // came, possibly the value being written.
    int32_t expected[kKinds] = {stored[0], stored[1], stored[2]};
    for (int action = std::max(0, acked - kKinds); action < acked; ++action) {
        expected[action % kKinds] = base + action / kKinds;
    }
    const int pendingKind = acked % kKinds;
    const int32_t pendingValue = base + acked / kKinds;

    log.Clear();
    auto store = ProfileStore::Open(folder);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->SetAsidePath().empty()) << "the kill damaged the profile";
    EXPECT_TRUE(log.Lines().empty());
    const std::string name = store->GetString("name");
    const int32_t found[kKinds] = {store->GetInt("coins"), static_cast<int32_t>(store->GetFloat("distance")),
                                   ValueOfName(name)};
    EXPECT_EQ(store->GetFloat("distance"), static_cast<float>(found[1]));
    EXPECT_TRUE(found[2] == 0 || name == NameFor(found[2])) << "torn string of " << name.size() << " bytes";
    for (int kind = 0; kind < kKinds; ++kind) {
        if (kind == pendingKind && found[kind] == pendingValue) {
            continue;
        }
        EXPECT_EQ(found[kind], expected[kind]) << "key " << kind << ", " << acked << " writes acknowledged";
    }
    std::copy(std::begin(found), std::end(found), std::begin(stored));
}

class ProfileStoreCrashTest : public ProfileStoreTest {};

TEST_F(ProfileStoreCrashTest, KilledWriterNeverLosesAnAcknowledgedWrite) {
    constexpr int kKills = 200;
    constexpr uint32_t kSeed = 1337;
    std::mt19937 random(kSeed);
    SCOPED_TRACE("seed " + std::to_string(kSeed));
    int32_t stored[kKinds] = {0, 0, 0};
    for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        // Up to two dozen acknowledged writes; a quarter of the kills land while the writer is still opening.
        const int acksBeforeKill = std::uniform_int_distribution<int>(-8, 24)(random);
        const auto spin = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 300)(random));
        KillWriterAndCheck(folder.path, acksBeforeKill, spin, stored, log);
    }
    EXPECT_GT(stored[0], kKills / 2);  // the writers did get somewhere
}

TEST_F(ProfileStoreCrashTest, FirstStartKilledAnywhereLeavesNoDamagedProfile) {
    // Creating the profile takes a few milliseconds of syncing; kills spread over that time land in every step.
    constexpr int kKills = 100;
    constexpr uint32_t kSeed = 4242;
    std::mt19937 random(kSeed);
    SCOPED_TRACE("seed " + std::to_string(kSeed));
    for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const fs::path fresh = folder.path / ("start" + std::to_string(kill));
        int32_t stored[kKinds] = {0, 0, 0};
        const auto spin = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 12000)(random));
        KillWriterAndCheck(fresh, 0, spin, stored, log);
        EXPECT_FALSE(fs::exists(fresh / "profile.db.new"));
    }
}

}  // namespace
}  // namespace lr
