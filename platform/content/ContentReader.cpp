/*
 * Turns JSON text, a file or a ready-made value into a document and gives checked reads of it,
 * keeping the first problem as one message. Text goes through Builder, which refuses bad input
 * while the tree grows; a ready-made value has its depth checked, then is copied. Entries are
 * views of a reader, a node (null where the content has no such value) and a path for messages.
 * Their typed reads give the fallback for a missing value, and report a wrong one to the shared
 * reader. Read an entry's keys before calling NoOtherKeys on that same entry, and look for an
 * error last.
 */
#include "platform/content/ContentReader.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include <nlohmann/json.hpp>

namespace lr {
namespace {

using nlohmann::json;

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // …

// Cuts `text` to at most `limit` bytes on a UTF-8 character boundary, adding an ellipsis when anything is cut.
std::string Cut(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    // The ellipsis counts towards the limit: with a limit of 120, at most 117 bytes of text stay.
    // Bytes of the form 10xxxxxx continue a character, so `end` steps back until the first byte
    // dropped starts one.
    size_t end = limit > kEllipsis.size() ? limit - kEllipsis.size() : 0;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    text += kEllipsis;
    return text;
}

// `text` shortened to about `limit` bytes by an ellipsis in its middle, on character boundaries.
std::string MiddleCut(std::string_view text, size_t limit) {
    // The text must be longer than `limit`, and `limit` larger than the ellipsis, or these
    // subtractions wrap around. With a limit of 80 the head gets 38 bytes and the tail 39, which
    // with the 3 of the ellipsis makes 80. Moving to character boundaries shrinks both parts, so
    // the result does not grow past the limit.
    size_t head = (limit - kEllipsis.size()) / 2;
    size_t tail = text.size() - (limit - kEllipsis.size() - head);
    while (head > 0 && (static_cast<unsigned char>(text[head]) & 0xC0) == 0x80) --head;
    while (tail < text.size() && (static_cast<unsigned char>(text[tail]) & 0xC0) == 0x80) ++tail;
    return std::string(text.substr(0, head)) + std::string(kEllipsis) + std::string(text.substr(tail));
}

std::string Format(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

std::string RangeWords(const Range& range) {
    // A range may bring its own wording, which then replaces the generated sentence. With `above`
    // set the lower bound is exclusive, matching the test in OutOfRange.
    if (range.words) return range.words;
    if (range.above) return "must be above " + Format(range.min) + " and at most " + Format(range.max);
    return "must be between " + Format(range.min) + " and " + Format(range.max);
}

// Builds the document from nlohmann's SAX events, refusing what the DOM parser would let through: nesting past the
// limit (before anything deeper is built), a key twice in one object, numbers too large to hold.
class Builder final : public json::json_sax_t {
public:
    explicit Builder(json& out) : root(out) {}

    bool null() override { return Put(nullptr); }
    bool boolean(bool value) override { return Put(value); }
    bool number_integer(number_integer_t value) override { return Put(value); }
    bool number_unsigned(number_unsigned_t value) override { return Put(value); }
    bool number_float(number_float_t value, const string_t&) override {
        // A refusal returns false, which makes sax_parse stop at once and return false without
        // calling parse_error.
        if (!std::isfinite(value)) return Refuse(ValuePath(), "a number too large to hold");
        return Put(value);
    }
    bool string(string_t& value) override { return Put(std::move(value)); }
    bool binary(binary_t&) override { return Refuse(ValuePath(), "binary values are not JSON"); }

    bool start_object(std::size_t) override { return Open(json::object()); }
    bool key(string_t& name) override {
        Level& top = levels.back();
        // The value of a key is placed before the next key arrives, so the node already holds all
        // earlier keys of this object. The name is stored in the level before refusing, because
        // ValuePath takes the last part of the path from there.
        if (top.node->contains(name)) {
            top.key = std::move(name);
            return Refuse(ValuePath(), "duplicate key " + Quoted(top.key) + " (each key may appear once)");
        }
        top.key = std::move(name);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        // The library reports a number that overflows a double through parse_error, with this
        // exception id. It is a refused value rather than broken syntax, so it gets a path instead
        // of a line and column.
        constexpr int kNumberOverflow = 406;
        if (ex.id == kNumberOverflow) return Refuse(ValuePath(), "a number too large to hold");
        syntaxAt = position;
        // nlohmann's message names the position and may quote what it read last, which can be any length: keep the
        // reason only.
        std::string reason = ex.what();
        if (reason.rfind("[json.exception.", 0) == 0 && reason.find("] ") != std::string::npos) {
            reason.erase(0, reason.find("] ") + 2);
        }
        if (const size_t column = reason.find("column "); column != std::string::npos) {
            if (const size_t colon = reason.find(": ", column); colon != std::string::npos) {
                reason = reason.substr(colon + 2);
            }
        }
        if (const size_t lastRead = reason.find("; last read"); lastRead != std::string::npos) {
            reason.erase(lastRead);
        }
        syntaxReason = Cut(std::move(reason), 120);
        return false;
    }

    std::string problemEntry;  // where a value was refused
    std::string problem;       // why; empty when the text was not JSON or all went well
    size_t syntaxAt = 0;       // bytes read when the text stopped being JSON
    std::string syntaxReason;

private:
    // One open object or list, outermost first in `levels`. `node` points into the tree being
    // built; it stays valid because a parent gains no further item until the child has been closed
    // and its level popped.
    struct Level {
        json* node;
        size_t count = 0;  // items of a list so far
        std::string key;   // the key of an object's value being read
    };

    // The path of the value the next event is about.
    std::string ValuePath() const {
        std::string path;
        for (const Level& level : levels) {
            // `count` is the number of finished items, and so the index of the item being read.
            // Inside the third entry of "layers", whose count is 2, the path reads "layers[2]"
            // followed by the key in progress.
            if (level.node->is_array()) {
                path += "[" + std::to_string(level.count) + "]";
            } else {
                if (!path.empty()) path += '.';
                path += ShortText(level.key);
            }
        }
        return path;
    }

    bool Refuse(std::string entry, std::string why) {
        problemEntry = std::move(entry);
        problem = std::move(why);
        return false;
    }

    // Moves a value to where the parse stands and returns its address in the tree: the root when
    // nothing is open, the end of an open list, or the slot of the current key. That slot is new,
    // since key() has refused duplicates.
    json* Place(json&& value) {
        if (levels.empty()) {
            root = std::move(value);
            return &root;
        }
        Level& top = levels.back();
        if (top.node->is_array()) {
            top.node->push_back(std::move(value));
            ++top.count;
            return &top.node->back();
        }
        json& slot = (*top.node)[top.key];
        slot = std::move(value);
        return &slot;
    }

    bool Put(json&& value) {
        Place(std::move(value));
        return true;
    }

    bool Open(json&& container) {
        // Checked before the container is placed, so nothing past the limit is built and ValuePath
        // still gives the index of the refused item. Single values do not add to the depth.
        if (static_cast<int>(levels.size()) >= ContentLimits::kMaxDepth) {
            return Refuse(ValuePath(), "nested deeper than " + std::to_string(ContentLimits::kMaxDepth) +
                                           " levels of objects and lists");
        }
        // Count this container as the list's item before its own items are read, so their paths name it.
        const bool inList = !levels.empty() && levels.back().node->is_array();
        // Place has already counted the container as a finished list item, and the next line takes
        // that back until Close counts it again. For an object at index 2 the count goes 2, 3,
        // back to 2 while its members are read, and 3 on closing.
        json* node = Place(std::move(container));
        if (inList) --levels.back().count;
        levels.push_back({node, 0, {}});
        return true;
    }

    bool Close() {
        levels.pop_back();
        // The parent's item is complete only now, so its index moves on here. Objects need no
        // count, as their paths use the key.
        if (!levels.empty() && levels.back().node->is_array()) ++levels.back().count;
        return true;
    }

    json& root;
    std::vector<Level> levels;
};

// The depth of a document built in code, up to one past the limit.
bool TooDeep(const json& value) {
    struct Item {
        const json* node;
        int depth;
    };
    // The stack is explicit so that a very deep value cannot exhaust the call stack. An outermost
    // object or list has depth 1, and children that are single values are not pushed.
    std::vector<Item> stack{{&value, value.is_structured() ? 1 : 0}};
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        if (item.depth > ContentLimits::kMaxDepth) return true;
        if (!item.node->is_structured()) continue;
        for (const json& child : *item.node) {
            if (child.is_structured()) stack.push_back({&child, item.depth + 1});
        }
    }
    return false;
}

}  // namespace

// Makes text fit for a one-line message: control characters become visible escapes and the length
// is bounded. Other bytes, UTF-8 sequences among them, pass through unchanged.
std::string ShortText(std::string_view text) {
    std::string out;
    out.reserve(std::min(text.size(), ContentLimits::kMaxQuotedBytes) + 8);
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
        // Stops as soon as the output is over the limit, so a huge string is not walked to its
        // end. It has to go past the limit, not just reach it, for Cut to see that something is
        // missing and add the ellipsis.
        if (out.size() > ContentLimits::kMaxQuotedBytes) break;
    }
    return Cut(std::move(out), ContentLimits::kMaxQuotedBytes);
}

std::string Quoted(std::string_view text) { return "\"" + ShortText(text) + "\""; }

// --- ContentReader ---------------------------------------------------------------------------------------------

ContentReader::ContentReader(std::string sourceName) : source(std::move(sourceName)) {}
ContentReader::ContentReader(ContentReader&&) noexcept = default;
ContentReader& ContentReader::operator=(ContentReader&&) noexcept = default;
ContentReader::~ContentReader() = default;

// Reports failure through the returned reader. The document exists before the first check, so a
// reader that failed holds a JSON null, on which member lookups find nothing.
ContentReader ContentReader::FromFile(const std::filesystem::path& file, std::string sourceName) {
    ContentReader reader(sourceName.empty() ? file.string() : std::move(sourceName));
    reader.document = std::make_unique<json>();
    std::error_code failed;
    // Asks for a regular file first, because a directory has no usable size and on some platforms
    // can still be opened as a stream. The error code overload keeps these calls from throwing on
    // a file system error.
    const bool regular = std::filesystem::is_regular_file(file, failed);
    const auto bytes = regular ? std::filesystem::file_size(file, failed) : 0;
    std::ifstream in(file, std::ios::binary);
    if (!regular || failed || !in) {
        reader.Fail("", "cannot be read");
        return reader;
    }
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (bytes > ContentLimits::kMaxFileBytes) {
        reader.Fail("", "larger than any content file may be (" + std::to_string(bytes) + " bytes; at most " +
                            std::to_string(ContentLimits::kMaxFileBytes) + ")");
        return reader;
    }
    std::string text(static_cast<size_t>(bytes), '\0');
    // Reading fewer bytes than the size taken above, as when the file shrank in between, counts as
    // a failure instead of parsing a text padded with zeros.
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        reader.Fail("", "cannot be read");
        return reader;
    }
    reader.Parse(text);
    return reader;
}

ContentReader ContentReader::FromText(std::string_view text, std::string sourceName) {
    ContentReader reader(std::move(sourceName));
    reader.document = std::make_unique<json>();
    if (text.size() > ContentLimits::kMaxFileBytes) {
        reader.Fail("", "larger than any content file may be (" + std::to_string(text.size()) + " bytes; at most " +
                            std::to_string(ContentLimits::kMaxFileBytes) + ")");
        return reader;
    }
    reader.Parse(text);
    return reader;
}

ContentReader ContentReader::FromJson(const nlohmann::json& value, std::string sourceName) {
    ContentReader reader(std::move(sourceName));
    // The depth is checked before the copy, because copying a nested value recurses once per
    // level.
    if (TooDeep(value)) {
        reader.document = std::make_unique<json>();
        reader.Fail("",
                    "nested deeper than " + std::to_string(ContentLimits::kMaxDepth) + " levels of objects and lists");
        return reader;
    }
    reader.document = std::make_unique<json>(value);
    return reader;
}

void ContentReader::Parse(std::string_view text) {
    // Builder writes straight into the document, so after a refusal it holds a partial tree; that
    // is replaced by null at the end. A non-empty `problem` means a value was refused at a known
    // path, otherwise the text was not JSON.
    Builder builder(*document);
    if (json::sax_parse(text.begin(), text.end(), &builder)) return;
    if (!builder.problem.empty()) {
        Fail(builder.problemEntry, builder.problem);
    } else {
        // Line and column of where the text stopped being JSON, counted from 1.
        const size_t at = std::min(builder.syntaxAt > 0 ? builder.syntaxAt - 1 : 0, text.size());
        size_t line = 1, lineStart = 0;
        for (size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        Fail("", "not valid JSON (line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) +
                     ": " + builder.syntaxReason + ")");
    }
    *document = json();  // nothing of a refused file is read
}

// The entry refers to this reader and points into its document, so the reader must outlive it and
// should not be moved while entries are in use.
ContentEntry ContentReader::Top() { return {*this, document.get(), ""}; }

ContentEntry ContentReader::Root() {
    ContentEntry top = Top();
    // A reader that has already failed holds null, which is not an object either; the Ok test
    // leaves that earlier problem as the one to report.
    if (Ok() && !top.IsObject()) Fail("", "the file must hold one JSON object");
    return top;
}

// Returns false in every case, so a check can report and return in one expression.
bool ContentReader::Fail(std::string_view entry, std::string_view problem) {
    if (!error.empty()) return false;  // the first problem is the one to fix first
    std::string line = source;
    if (!line.empty() && (!entry.empty() || !problem.empty())) line += ": ";
    if (!entry.empty()) {
        // A path deep into long keys is shortened in its middle, so the line still says what is wrong.
        const size_t room = ContentLimits::kMaxMessageBytes -
                            std::min(ContentLimits::kMaxMessageBytes - 80, line.size() + problem.size() + 2);
        // The path gets what the source, the problem and the separator leave of the message, but
        // at least 80 bytes. That minimum also meets what MiddleCut requires of its limit. If the
        // line is still too long, the final Cut shortens its end.
        line += entry.size() <= room ? std::string(entry) : MiddleCut(entry, room);
        line += ": ";
    }
    line += problem;
    error = Cut(std::move(line), ContentLimits::kMaxMessageBytes);
    return false;
}

// --- ContentEntry ----------------------------------------------------------------------------------------------

bool ContentEntry::IsObject() const { return node && node->is_object(); }
bool ContentEntry::IsList() const { return node && node->is_array(); }
bool ContentEntry::IsString() const { return node && node->is_string(); }
bool ContentEntry::IsNumber() const { return node && node->is_number(); }
bool ContentEntry::IsWhole() const { return node && node->is_number_integer(); }
bool ContentEntry::IsFlag() const { return node && node->is_boolean(); }

std::string ContentEntry::Join(std::string_view key) const {
    return path.empty() ? ShortText(key) : path + "." + ShortText(key);
}

std::string ContentEntry::Index(size_t index) const { return path + "[" + std::to_string(index) + "]"; }

// Records the key as asked for, whether or not it is present, which is how NoOtherKeys later knows
// it. The result is an entry even when there is no such member: its node is null, and it still
// carries the path. A member written as null does have a node, so typed reads report it as the
// wrong kind.
ContentEntry ContentEntry::operator[](std::string_view key) const {
    bool known = false;
    for (const std::string& name : asked) known = known || name == key;
    if (!known) asked.emplace_back(key);
    const json* child = nullptr;
    if (IsObject()) {
        auto it = node->find(key);
        if (it != node->end()) child = &*it;
    }
    return {*reader, child, Join(key)};
}

ContentEntry ContentEntry::Need(std::string_view key) const {
    ContentEntry child = (*this)[key];
    // Only an object can miss a member: a section that is missing as a whole keeps its defaults, and one of the
    // wrong kind is reported where it is checked.
    if (!child.Exists() && IsObject()) child.Fail("missing");
    return child;
}

ContentEntry ContentEntry::operator[](size_t index) const {
    const json* child = IsList() && index < node->size() ? &(*node)[index] : nullptr;
    return {*reader, child, Index(index)};
}

// Keeps the node but starts with no keys asked for, so keys read through the old entry are unknown
// to NoOtherKeys on the new one.
ContentEntry ContentEntry::Renamed(std::string newPath) const { return {*reader, node, std::move(newPath)}; }

bool ContentEntry::Fail(std::string_view problem) const { return reader->Fail(path, problem); }

bool ContentEntry::FailAt(std::string_view key, std::string_view problem) const {
    return reader->Fail(Join(key), problem);
}

// A missing value passes, leaving a whole section optional; Need is the way to insist on one.
bool ContentEntry::Object() const { return !node || node->is_object() || Fail("expected an object"); }

// Adds the listed keys to those already asked for, then refuses the rest, so an optional key can
// be allowed without being read first.
bool ContentEntry::Object(std::initializer_list<std::string_view> keys) const {
    for (std::string_view key : keys) {
        bool known = false;
        for (const std::string& name : asked) known = known || name == key;
        if (!known) asked.emplace_back(key);
    }
    return Object() && NoOtherKeys();
}

bool ContentEntry::NoOtherKeys() const {
    if (!IsObject()) return true;
    for (auto it = node->begin(); it != node->end(); ++it) {
        bool known = false;
        for (const std::string& name : asked) known = known || name == it.key();
        if (!known) return FailAt(it.key(), "unknown key " + Quoted(it.key()));
    }
    return true;
}

// The count to loop over. It is 0 for a missing list and after any failure, so a caller's loop
// does nothing in those cases. The minimum applies to a list that is present; a missing one is not
// reported.
size_t ContentEntry::List(size_t minCount, size_t maxCount) const {
    if (!node) return 0;
    if (!node->is_array()) {
        Fail("expected an array");
        return 0;
    }
    const size_t count = node->size();
    if (count < minCount) {
        Fail(minCount == 1 ? "must be a non-empty array"
                           : "must have at least " + std::to_string(minCount) + " entries");
        return 0;
    }
    if (count > maxCount) {
        Fail("must have at most " + std::to_string(maxCount) + " entries (it has " + std::to_string(count) + ")");
        return 0;
    }
    return count;
}

// For objects whose keys are data, such as names chosen by the content. Looking up each key marks
// it as asked for, so a later NoOtherKeys on this entry accepts them all.
std::vector<std::string> ContentEntry::Keys() const {
    std::vector<std::string> keys;
    if (!Object() || !node) return keys;
    if (node->size() > ContentLimits::kMaxListEntries) {
        Fail("must have at most " + std::to_string(ContentLimits::kMaxListEntries) + " keys");
        return keys;
    }
    for (auto it = node->begin(); it != node->end(); ++it) {
        keys.push_back(it.key());
        (*this)[it.key()];
    }
    return keys;
}

bool ContentEntry::OutOfRange(double value, const Range& range) const {
    // With `above`, a range of 0 to 10 refuses 0 and accepts 10; without it both ends are
    // accepted.
    const bool inside =
        range.above ? value > range.min && value <= range.max : value >= range.min && value <= range.max;
    if (inside) return false;
    Fail(RangeWords(range) + " (got " + Format(value) + ")");
    return true;
}

float ContentEntry::Number(const Range& range, float fallback) const {
    if (!node) return fallback;
    if (!node->is_number()) {
        Fail("expected a number");
        return fallback;
    }
    const double value = node->get<double>();
    // Parsed text cannot hold such a value, but a document built in code and passed to FromJson
    // can.
    if (!std::isfinite(value)) {
        Fail("expected a finite number");
        return fallback;
    }
    if (OutOfRange(value, range)) return fallback;
    return node->get<float>();
}

int32_t ContentEntry::Whole(const WholeRange& range, int32_t fallback) const {
    if (!node) return fallback;
    // Judges how the number is stored, so 3 is accepted while 3.0 and 3e0, which parse as floating
    // point, are refused.
    if (!node->is_number_integer()) {
        Fail("expected a whole number");
        return fallback;
    }
    // Values stored as unsigned are compared without a sign first, since 18446744073709551615 read
    // as int64_t would become -1 and pass a range of -5 to 10. The test for a negative maximum
    // comes before its cast, which would turn it into a huge limit. Once the value is at most
    // `max`, it fits int64_t for the lower bound.
    const bool inside = node->is_number_unsigned()
                            ? range.max >= 0 && node->get<uint64_t>() <= static_cast<uint64_t>(range.max) &&
                                  static_cast<int64_t>(node->get<uint64_t>()) >= range.min
                            : node->get<int64_t>() >= range.min && node->get<int64_t>() <= range.max;
    if (!inside) {
        const std::string got =
            node->is_number_unsigned() ? std::to_string(node->get<uint64_t>()) : std::to_string(node->get<int64_t>());
        Fail((range.words ? std::string(range.words)
                          : "must be between " + std::to_string(range.min) + " and " + std::to_string(range.max)) +
             " (got " + got + ")");
        return fallback;
    }
    return static_cast<int32_t>(node->get<int64_t>());
}

bool ContentEntry::Flag(bool fallback) const {
    if (!node) return fallback;
    if (!node->is_boolean()) {
        Fail("expected true or false");
        return fallback;
    }
    return node->get<bool>();
}

std::string ContentEntry::String(std::string fallback, size_t maxBytes) const {
    if (!node) return fallback;
    if (!node->is_string()) {
        Fail("expected a string");
        return fallback;
    }
    const std::string& value = node->get_ref<const std::string&>();
    if (value.size() > maxBytes) {
        Fail("longer than " + std::to_string(maxBytes) + " bytes: " + Quoted(value));
        return fallback;
    }
    return value;
}

// Refuses an empty string here and leaves the missing value, the wrong kind and the length to
// String. The fallback is returned as given, even if it is empty.
std::string ContentEntry::Name(std::string fallback, size_t maxBytes) const {
    if (IsString() && node->get_ref<const std::string&>().empty()) {
        Fail("must be a non-empty string");
        return fallback;
    }
    return String(std::move(fallback), maxBytes);
}

glm::vec2 ContentEntry::Vec2(const Range& range, glm::vec2 fallback) const {
    if (!node) return fallback;
    if (!node->is_array() || node->size() != 2 || !(*node)[0].is_number() || !(*node)[1].is_number()) {
        Fail("expected two numbers [x, y]");
        return fallback;
    }
    // The shape was checked as a whole, but each component falls back separately. With a range of
    // 0 to 100 and a fallback of (1, 2), [5, 900] gives (5, 2) and a problem at index 1.
    return {(*this)[0].Number(range, fallback.x), (*this)[1].Number(range, fallback.y)};
}

glm::vec3 ContentEntry::Vec3(const Range& range, glm::vec3 fallback) const {
    if (!node) return fallback;
    if (!node->is_array() || node->size() != 3 || !(*node)[0].is_number() || !(*node)[1].is_number() ||
        !(*node)[2].is_number()) {
        Fail("expected three numbers [x, y, z]");
        return fallback;
    }
    return {(*this)[0].Number(range, fallback.x), (*this)[1].Number(range, fallback.y),
            (*this)[2].Number(range, fallback.z)};
}

std::vector<float> ContentEntry::Numbers(const Range& range, std::vector<float> fallback, size_t minCount,
                                         size_t maxCount) const {
    if (!node) return fallback;
    if (!node->is_array() || node->empty()) {
        Fail("expected a list of numbers");
        return fallback;
    }
    const size_t count = List(minCount, maxCount);
    // The list is known not to be empty, so the 0 that List returns on failure differs from its
    // size. An empty list was refused above, whatever `minCount` is.
    if (node->size() != count) return fallback;
    std::vector<float> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const ContentEntry item = (*this)[i];
        if (!item.IsNumber()) {
            item.Fail("expected a number");
            return fallback;
        }
        // NaN marks a refused item: a valid number is finite as a double, and converting it to
        // float does not make NaN. One bad item gives the fallback for the whole list, not a
        // mixture.
        const float value = item.Number(range, std::nanf(""));
        if (std::isnan(value)) return fallback;  // out of range, reported
        out.push_back(value);
    }
    return out;
}

std::vector<int32_t> ContentEntry::Wholes(const WholeRange& range, std::vector<int32_t> fallback, size_t minCount,
                                          size_t maxCount) const {
    if (!node) return fallback;
    if (!node->is_array() || node->empty()) {
        Fail("expected a list of whole numbers");
        return fallback;
    }
    const size_t count = List(minCount, maxCount);
    if (node->size() != count) return fallback;
    std::vector<int32_t> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const ContentEntry item = (*this)[i];
        if (!item.IsWhole()) {
            item.Fail("expected a whole number");
            return fallback;
        }
        // No int32_t is free to mark a refusal, so a change in the reader's state shows it
        // instead. If an earlier problem is already recorded, there is no change to see, and the
        // item's own fallback goes into the list.
        const bool before = reader->Ok();
        const int32_t value = item.Whole(range);
        if (before && !reader->Ok()) return fallback;  // out of range, reported
        out.push_back(value);
    }
    return out;
}

std::vector<std::string> ContentEntry::Names(size_t maxBytes, std::vector<std::string> fallback, size_t minCount,
                                             size_t maxCount) const {
    if (!node) return fallback;
    if (!node->is_array() || node->empty()) {
        Fail("expected a list of strings");
        return fallback;
    }
    const size_t count = List(minCount, maxCount);
    if (node->size() != count) return fallback;
    std::vector<std::string> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const ContentEntry item = (*this)[i];
        if (!item.IsString()) {
            item.Fail("expected a string");
            return fallback;
        }
        // An empty string can't be told apart from Name's fallback here, so the reader's state
        // decides, as in Wholes.
        const bool before = reader->Ok();
        std::string value = item.Name({}, maxBytes);
        if (before && !reader->Ok()) return fallback;  // empty or too long, reported
        out.push_back(std::move(value));
    }
    return out;
}

}  // namespace lr
