#pragma once
// Content files (assets/*.json), read one way by every loader: the scene settings, the loading scenes, the track
// patches, the animation controllers and the menu layout, in the game and in the tools. docs/content.md states the
// rule they all keep.
//
// A file is parsed whole before anything is read from it. It must be at most kMaxFileBytes, nest objects and lists
// at most kMaxDepth deep (checked while parsing, so nothing deeper is ever built or copied), name no key twice in
// one object (nlohmann's own parser would keep the last silently), and hold only finite numbers.
//
// A loader then walks the file through ContentEntry views, each knowing its path from the top of the file
// ("layers[0].states[3].length"). Every value is read with the kind and the range the format gives it; a value
// that is missing keeps the default the loader passes. The first mistake becomes the reader's one error line,
// "<file>: <entry>: <problem>", where the entry is the path of the value at fault (for a missing or unknown key,
// the key's own path). The line is at most kMaxMessageBytes long: keys and values quoted in it are cut short with
// an ellipsis and their control characters escaped, so it stays one bounded line whatever the file holds.
//
// Reads after a mistake go on and return their defaults or values that passed their checks, so a loader can read
// a whole section without checking after each value and ask Ok() at the end. A value that comes out of a read is
// always of its kind and within its range: nothing a file holds can reach an integer cast, an index or a size
// unchecked.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

namespace lr {

// Limits every content file keeps.
struct ContentLimits {
    static constexpr size_t kMaxFileBytes = size_t{16} << 20;
    // Objects and lists inside each other. The deepest shipped file, the menu layout, nests 15 deep.
    static constexpr int kMaxDepth = 40;
    static constexpr size_t kMaxMessageBytes = 400;  // one error line
    static constexpr size_t kMaxQuotedBytes = 60;    // a key or value quoted in an error line
    static constexpr size_t kMaxStringBytes = 4096;  // a string value, unless its format allows another length
    static constexpr size_t kMaxListEntries = 4096;  // a list, unless its format allows another count
};

// The real numbers a value may take: min to max, both included, or above min (`above`) and up to max. `words`
// replaces the standard "must be between A and B" where a format says it in its own words.
struct Range {
    double min = 0.0;
    double max = 0.0;
    bool above = false;
    const char* words = nullptr;
};
// A range open at its lower end: above `min`, at most `max`.
constexpr Range Above(double min, double max, const char* words = nullptr) { return {min, max, true, words}; }

// The whole numbers a value may take, both ends included. Whole numbers are compared in 64 bits before anything
// narrows them, so 4294967299 is out of range rather than 3.
struct WholeRange {
    int32_t min = 0;
    int32_t max = 0;
    const char* words = nullptr;
};

// `text` ready to stand in a message: control characters escaped, at most ContentLimits::kMaxQuotedBytes of it
// kept (cut on a character boundary, with "…").
std::string ShortText(std::string_view text);
// ShortText in double quotes.
std::string Quoted(std::string_view text);

class ContentReader;

// One value of a content file and its path. A missing value (a key the file does not have, an index past a
// list's end, a member of something that is not an object) is an entry too, whose reads give their defaults.
// Entries are views: the reader and the value they point into must outlive them.
class ContentEntry {
public:
    const std::string& Path() const { return path; }
    bool Exists() const { return node != nullptr; }
    bool IsObject() const;
    bool IsList() const;
    bool IsString() const;
    bool IsNumber() const;
    bool IsWhole() const;  // a number written without a fraction or exponent
    bool IsFlag() const;
    ContentReader& Reader() const { return *reader; }

    // A member of an object; the key counts as known to this entry (NoOtherKeys).
    ContentEntry operator[](std::string_view key) const;
    // A member that must be there: a missing one is reported.
    ContentEntry Need(std::string_view key) const;
    // An item of a list.
    ContentEntry operator[](size_t index) const;
    // The same value under another path, for messages (a menu object is named by its path and its name).
    ContentEntry Renamed(std::string newPath) const;

    // Shape checks. Each reports a fault at this entry and returns false; a missing entry passes (use Need for
    // values that must be there).
    bool Object() const;
    // An object whose keys are all among `keys` (they count as known); the first other key is reported.
    bool Object(std::initializer_list<std::string_view> keys) const;
    // Reports the first key of the object that no operator[], Need or Object(keys) has asked this entry for.
    bool NoOtherKeys() const;
    // A list of `minCount` to `maxCount` entries: its size, or 0 when it is missing or at fault.
    size_t List(size_t minCount = 0, size_t maxCount = ContentLimits::kMaxListEntries) const;
    // The keys of an object, for formats whose keys are names the content chooses (at most kMaxListEntries).
    std::vector<std::string> Keys() const;

    // Values. Missing: the fallback. Of the wrong kind or outside its range: a fault, and the fallback.
    float Number(const Range& range, float fallback = 0.0f) const;
    int32_t Whole(const WholeRange& range, int32_t fallback = 0) const;
    bool Flag(bool fallback = false) const;
    std::string String(std::string fallback = {}, size_t maxBytes = ContentLimits::kMaxStringBytes) const;
    // A string of at least one byte.
    std::string Name(std::string fallback = {}, size_t maxBytes = ContentLimits::kMaxStringBytes) const;
    glm::vec2 Vec2(const Range& range, glm::vec2 fallback) const;
    glm::vec3 Vec3(const Range& range, glm::vec3 fallback) const;
    // A list of `minCount` to `maxCount` numbers, each in `range`.
    std::vector<float> Numbers(const Range& range, std::vector<float> fallback, size_t minCount = 1,
                               size_t maxCount = ContentLimits::kMaxListEntries) const;
    // A list of `minCount` to `maxCount` whole numbers, each in `range`.
    std::vector<int32_t> Wholes(const WholeRange& range, std::vector<int32_t> fallback, size_t minCount = 1,
                                size_t maxCount = ContentLimits::kMaxListEntries) const;
    // A list of `minCount` to `maxCount` strings of one to `maxBytes` bytes each.
    std::vector<std::string> Names(size_t maxBytes, std::vector<std::string> fallback, size_t minCount = 1,
                                   size_t maxCount = ContentLimits::kMaxListEntries) const;

    // Reports `problem` at this entry (the reader keeps the first) and returns false.
    bool Fail(std::string_view problem) const;
    // Reports `problem` at the member `key` of this entry.
    bool FailAt(std::string_view key, std::string_view problem) const;

    // The value as nlohmann parsed it, for code that hands a piece of content on whole (null when missing).
    const nlohmann::json* Json() const { return node; }

private:
    friend class ContentReader;
    ContentEntry(ContentReader& owner, const nlohmann::json* value, std::string entryPath)
        : reader(&owner), node(value), path(std::move(entryPath)) {}
    std::string Join(std::string_view key) const;
    std::string Index(size_t index) const;
    bool OutOfRange(double value, const Range& range) const;

    ContentReader* reader;
    const nlohmann::json* node;
    std::string path;
    mutable std::vector<std::string> asked;  // keys asked for, for NoOtherKeys
};

// A content file (or text) and the first mistake found in it.
class ContentReader {
public:
    // Reads and parses `file`; `source` names it in messages (the path as given when left empty).
    static ContentReader FromFile(const std::filesystem::path& file, std::string source = {});
    // Parses `text`, named `source` in messages. What the fuzz targets and the tests feed.
    static ContentReader FromText(std::string_view text, std::string source);
    // Takes a document built in code or handed on by another loader (a behaviour's settings inside an animation
    // controller); its depth is checked as a parsed file's is, and duplicate keys cannot occur in it. With an empty
    // `source` messages start at the entry.
    static ContentReader FromJson(const nlohmann::json& value, std::string source);

    ContentReader(ContentReader&&) noexcept;
    ContentReader& operator=(ContentReader&&) noexcept;
    ~ContentReader();
    ContentReader(const ContentReader&) = delete;
    ContentReader& operator=(const ContentReader&) = delete;

    // The top of the file; the whole file must be one object.
    ContentEntry Root();
    // The top of the file whatever it is.
    ContentEntry Top();
    // An entry for a value the loader made from the file (a menu object merged with its style), read with this
    // reader's checks and reported in its messages. `value` must outlive the entry.
    ContentEntry EntryOf(const nlohmann::json& value, std::string path) { return {*this, &value, std::move(path)}; }

    bool Ok() const { return error.empty(); }
    const std::string& Error() const { return error; }
    const std::string& Source() const { return source; }
    // Records "<source>: <entry>: <problem>" unless a mistake is recorded already; returns false.
    bool Fail(std::string_view entry, std::string_view problem);

private:
    explicit ContentReader(std::string sourceName);
    void Parse(std::string_view text);

    std::string source;
    std::unique_ptr<nlohmann::json> document;
    std::string error;
};

// Reads a settings struct from an object entry. The struct names its fields once, in a member
//
//     template <class Fields> void Bind(Fields& field) { field("FwdSpeed", FwdSpeed, 0.0f, 100.0f); ... }
//
// with the key content uses and the range content may give; a missing key keeps the field's own default. The
// keys count as known to `object` (NoOtherKeys).
class ContentFields {
public:
    explicit ContentFields(const ContentEntry& object) : entry(object) {}

    void operator()(const char* key, float& value, float min, float max) {
        value = entry[key].Number({min, max}, value);
    }
    void operator()(const char* key, int32_t& value, int32_t min, int32_t max) {
        value = entry[key].Whole({min, max}, value);
    }
    void operator()(const char* key, bool& value) { value = entry[key].Flag(value); }
    void operator()(const char* key, glm::vec3& value, float min, float max) {
        value = entry[key].Vec3({min, max}, value);
    }
    void operator()(const char* key, std::vector<float>& values, float min, float max, size_t maxCount) {
        values = entry[key].Numbers({min, max}, std::move(values), 1, maxCount);
    }
    // A list of exactly `count` whole numbers, or of `count` names of at most `maxBytes` bytes.
    void operator()(const char* key, std::vector<int32_t>& values, int32_t min, int32_t max, size_t count) {
        values = entry[key].Wholes({min, max}, std::move(values), count, count);
    }
    void operator()(const char* key, std::vector<std::string>& values, size_t maxBytes, size_t count) {
        values = entry[key].Names(maxBytes, std::move(values), count, count);
    }

private:
    const ContentEntry& entry;
};

template <class Settings>
void ReadSettings(const ContentEntry& object, Settings& settings) {
    ContentFields fields(object);
    settings.Bind(fields);
}

}  // namespace lr
