// The content reader on its own: what it refuses while parsing (depth, duplicate keys, numbers too large to hold),
// how it reads values in their ranges, and the one bounded error line it keeps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/content/ContentReader.h"

namespace lr::test {
namespace {

// The reader's error line, or "" when it has none.
std::string ErrorOf(std::string_view text, const std::function<void(const ContentEntry&)>& read = {}) {
    // The reader stays in a local while its root entry is used, and the error is returned as a
    // string of its own, so the result outlives both.
    ContentReader reader = ContentReader::FromText(text, "test.json");
    const ContentEntry root = reader.Root();
    // An empty function tests false, so parse-only cases skip this step. After a failed parse the
    // callback is skipped as well, and the parse error is what comes back.
    if (read && reader.Ok()) read(root);
    return reader.Error();
}

// Text and error are owned strings, because the deepest case builds both at run time.
struct ParseCase {
    const char* name;
    std::string text;
    std::string error;  // the whole line
};

TEST(ContentReader, RefusesWhileParsingWhatNoContentFileHolds) {
    // The brackets balance, so depth is the only thing wrong with this text.
    const std::string deep = "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Exactly at the limit: with no object around them, all 40 levels can be lists.
    const std::string justDeepEnough = std::string(40, '[') + std::string(40, ']');
    // The object and 39 lists are read; the 41st container is refused where it starts.
    std::string deepError = "test.json: a";
    // Each list that is read adds one index to the path. The first list sits at a, the second at
    // a[0], and so the fortieth, which is the 41st container counting the object, sits at a
    // followed by 39 indices.
    for (int i = 0; i < 39; ++i) deepError += "[0]";
    deepError += ": nested deeper than 40 levels of objects and lists";
    const ParseCase cases[] = {
        {"a key twice", R"({"a": 1, "b": {"c": 2, "c": 3}})",
         "test.json: b.c: duplicate key \"c\" (each key may appear once)"},
        {"a key twice in a list's object", R"({"l": [{}, {"k": 1, "k": 1}]})",
         "test.json: l[1].k: duplicate key \"k\" (each key may appear once)"},
        {"nested a hundred thousand deep", deep, deepError},
        {"a number past what a double holds", R"({"x": [1, 1e400]})", "test.json: x[1]: a number too large to hold"},
        {"not JSON", "{\n  \"a\": 1,\n  }",
         "test.json: not valid JSON (line 3, column 3: syntax error while parsing "
         "object key - unexpected '}'; expected string literal)"},
        {"something after the object", R"({} {})",
         "test.json: not valid JSON (line 1, column 4: syntax error while parsing value - unexpected '{'; expected "
         "end of input)"},
        {"not an object", "[1, 2]", "test.json: the file must hold one JSON object"},
    };
    for (const ParseCase& c : cases) EXPECT_EQ(ErrorOf(c.text), c.error) << c.name;
    // Forty levels are still a file (the check is on a list, so the file is not an object).
    EXPECT_EQ(ErrorOf(justDeepEnough), "test.json: the file must hold one JSON object");
}

TEST(ContentReader, ADocumentBuiltInCodeIsCheckedForDepthToo) {
    nlohmann::json deep = nlohmann::json::array();
    // Calling array() spells out the wrapping, since braces around a single json value may be
    // taken as a plain copy. Fifty wraps around the empty list make 51 lists, and the object below
    // adds one more level.
    for (int i = 0; i < 50; ++i) deep = nlohmann::json::array({deep});
    ContentReader reader = ContentReader::FromJson({{"a", deep}}, "code");
    // Unlike the parsed case above, this line carries no path to the place that is too deep.
    EXPECT_EQ(reader.Error(), "code: nested deeper than 40 levels of objects and lists");
}

struct ValueCase {
    const char* name;
    const char* text;
    // Gets the root entry, and runs only when the text has parsed.
    std::function<void(const ContentEntry&)> read;
    const char* error;  // "" when the read is fine
};

TEST(ContentReader, ReadsEveryValueInItsKindAndRange) {
    const ValueCase cases[] = {
        {"a number in range", R"({"v": 0.5})",
         [](const ContentEntry& e) {
             EXPECT_EQ(e["v"].Number({0, 1}), 0.5f);
         },
         ""},
        {"a number out of range", R"({"v": 1.5})",
         [](const ContentEntry& e) {
             // The default comes back as given, without being held to the range: 7 is returned
             // although the range ends at 1.
             EXPECT_EQ(e["v"].Number({0, 1}, 7), 7);
         },
         "test.json: v: must be between 0 and 1 (got 1.5)"},
        {"a number at an open end", R"({"v": 0})", [](const ContentEntry& e) { e["v"].Number(Above(0, 1)); },
         "test.json: v: must be above 0 and at most 1 (got 0)"},
        {"a range in a format's own words", R"({"v": -1})",
         [](const ContentEntry& e) {
             // The format's own words replace "be between 0 and 1", while the value found is still
             // added at the end.
             e["v"].Number({0, 1, false, "must be a fraction"});
         },
         "test.json: v: must be a fraction (got -1)"},
        {"a string for a number", R"({"v": "1"})",
         [](const ContentEntry& e) {
             e["v"].Number({0, 1});
         },
         "test.json: v: expected a number"},
        {"a whole number past 32 bits", R"({"lane": 4294967299})",
         [](const ContentEntry& e) {
             // 4294967299 is 2^32 + 3, so cutting it to 32 bits first would give 3, which is
             // inside the range. The range has to be checked on the wide value.
             EXPECT_EQ(e["lane"].Whole({-3, 3}, 0), 0);
         },
         "test.json: lane: must be between -3 and 3 (got 4294967299)"},
        {"a whole number far below", R"({"n": -9223372036854775807})",
         [](const ContentEntry& e) {
             // The low 32 bits of this number are 1, so here too narrowing before the check would
             // let it pass as a value from 0 to 9.
             e["n"].Whole({0, 9});
         },
         "test.json: n: must be between 0 and 9 (got -9223372036854775807)"},
        {"a fraction for a whole number", R"({"n": 2.5})",
         [](const ContentEntry& e) {
             e["n"].Whole({0, 9});
         },
         "test.json: n: expected a whole number"},
        {"a missing value keeps its default", R"({})",
         [](const ContentEntry& e) {
             // A missing key gives the default and no error, in contrast to Need in the next case.
             EXPECT_EQ(e["v"].Number({0, 1}, 0.25f), 0.25f);
             EXPECT_EQ(e["n"].Whole({0, 9}, 4), 4);
             EXPECT_TRUE(e["f"].Flag(true));
             EXPECT_EQ(e["s"].String("x"), "x");
         },
         ""},
        {"a missing value that must be there", R"({"a": {}})", [](const ContentEntry& e) { e["a"].Need("z"); },
         "test.json: a.z: missing"},
        {"a key nobody asked for", R"({"a": 1, "b": 2})",
         [](const ContentEntry& e) {
             // Asking for a key is what makes it known, so NoOtherKeys has to come after the other
             // reads. Here only a was asked for, and b is reported.
             e["a"].Whole({0, 9});
             e.NoOtherKeys();
         },
         "test.json: b: unknown key \"b\""},
        {"a key outside an object's list", R"({"o": {"x": 1, "y": 2}})",
         [](const ContentEntry& e) { e["o"].Object({"x"}); }, "test.json: o.y: unknown key \"y\""},
        {"too many entries", R"({"l": [1, 2, 3]})", [](const ContentEntry& e) { e["l"].List(0, 2); },
         "test.json: l: must have at most 2 entries (it has 3)"},
        {"a list of numbers with one out of range", R"({"l": [1, 20]})",
         [](const ContentEntry& e) {
             // One bad element rejects the whole list: the result is the default {5}, not the 1
             // that was in range. The error still names the element, l[1].
             EXPECT_EQ(e["l"].Numbers({0, 10}, {5.0f}), std::vector<float>{5.0f});
         },
         "test.json: l[1]: must be between 0 and 10 (got 20)"},
        {"a vector with one part out of range", R"({"p": [0, 1e30, 0]})",
         [](const ContentEntry& e) {
             e["p"].Vec3({-10, 10}, glm::vec3(0.0f));
         },
         "test.json: p[1]: must be between -10 and 10 (got 1e+30)"},
        {"an empty name", R"({"n": ""})", [](const ContentEntry& e) { e["n"].Name(); },
         "test.json: n: must be a non-empty string"},
        {"only the first mistake is kept", R"({"a": "x", "b": "y"})",
         [](const ContentEntry& e) {
             e["a"].Number({0, 1});
             // This read fails too, but its error must not replace the one already kept for a.
             e["b"].Number({0, 1});
         },
         "test.json: a: expected a number"},
    };
    for (const ValueCase& c : cases) EXPECT_EQ(ErrorOf(c.text, c.read), c.error) << c.name;
}

TEST(ContentReader, AValueBuiltInCodeThatIsNotFiniteIsRefused) {
    // JSON text has no way to write infinity or NaN, so such values can only arrive through a
    // document built in code.
    ContentReader reader =
        ContentReader::FromJson({{"v", std::numeric_limits<double>::infinity()}, {"w", std::nan("")}}, "code");
    EXPECT_EQ(reader.Root()["v"].Number({0, 1}, 0.5f), 0.5f);
    EXPECT_EQ(reader.Error(), "code: v: expected a finite number");
}

TEST(ContentReader, AnErrorLineIsOneShortLineWhateverTheFileHolds) {
    const std::string huge(4 << 20, 'x');
    const std::string cases[] = {
        "{\"" + huge + "\": 1}",                 // an unknown key of 4 MB
        "{\"s\": \"" + huge + "\"}",             // a string too long
        "{\"a\": {\"" + huge + "\": [1e400]}}",  // a path through a long key
        "{\"s\": \"line one\\nline two\\u0001" + huge + "\"}",
    };
    for (const std::string& text : cases) {
        // One callback serves all four texts, since reading an absent s or a reports nothing. The
        // text with 1e400 fails while parsing and never gets here.
        const std::string error = ErrorOf(text, [](const ContentEntry& e) {
            e["s"].String();
            e["a"].Object();
            e.NoOtherKeys();
        });
        // An assertion that stops the test, as the checks below mean nothing on an empty line.
        ASSERT_FALSE(error.empty());
        // Only the first 200 bytes are printed, so a failure does not flood the log with
        // megabytes.
        EXPECT_LE(error.size(), ContentLimits::kMaxMessageBytes) << error.substr(0, 200);
        // The last text holds an escaped line break, which parsing turns into a real one, so the
        // reader has to escape it again in its message.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix check.
        EXPECT_EQ(error.rfind("test.json: ", 0), 0u) << error;
        EXPECT_NE(error.find("\xE2\x80\xA6"), std::string::npos) << error;  // cut with an ellipsis
    }
    // A path deep into long keys is shortened in its middle: the line still ends with what is wrong.
    std::string nested = "{\"k\": 1, \"k\": 2}";
    // Each pass wraps the object in a new outer key, so the last pass names the outermost one: 29
    // % 26 is 3, which gives the letter d.
    for (int i = 0; i < 30; ++i)
        nested = "{\"" + std::string(50, static_cast<char>('a' + i % 26)) + "\": " + nested + "}";
    const std::string deepError = ErrorOf(nested);
    EXPECT_LE(deepError.size(), ContentLimits::kMaxMessageBytes);
    EXPECT_NE(deepError.find(".k: duplicate key \"k\" (each key may appear once)"), std::string::npos) << deepError;
    EXPECT_EQ(deepError.rfind("test.json: dddd", 0), 0u) << deepError;  // the outermost key
    // A cut never splits a character.
    EXPECT_EQ(ShortText(std::string(56, 'a') + "\xC3\xA9" + "tail"), std::string(56, 'a') + "\xE2\x80\xA6");
    // The tab becomes a backslash and a t, and text this short gets no ellipsis.
    EXPECT_EQ(ShortText("tab\there"), "tab\\there");
}

TEST(ContentReader, FilesThatCannotBeReadOrAreTooLargeAreOneLine) {
    // The process id keeps test runs at the same time out of each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("lanerunner-content-reader-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    EXPECT_EQ(ContentReader::FromFile(folder / "none.json", "none.json").Error(), "none.json: cannot be read");
    // On some platforms a folder can be opened like a file and fails only when read, so both
    // failures must end in the same line.
    EXPECT_EQ(ContentReader::FromFile(folder, "folder").Error(), "folder: cannot be read");
    {
        std::ofstream big(folder / "big.json", std::ios::binary);
        // Seeking to the limit and writing one byte makes a file one byte too large without
        // writing out its whole content. The enclosing block closes it before it is read.
        big.seekp(static_cast<std::streamoff>(ContentLimits::kMaxFileBytes));
        big.put(' ');
    }
    EXPECT_EQ(ContentReader::FromFile(folder / "big.json", "big.json").Error().rfind("big.json: larger than", 0), 0u);
    { std::ofstream(folder / "ok.json") << R"({"a": [1, 2]})"; }
    // With no name given, the full path serves as the source, as checked below.
    ContentReader ok = ContentReader::FromFile(folder / "ok.json");
    EXPECT_EQ(ok.Root()["a"].List(), 2u);
    EXPECT_TRUE(ok.Ok()) << ok.Error();
    EXPECT_EQ(ok.Source(), (folder / "ok.json").string());
    // The checks above are all EXPECT, so a failed one still lets the test reach this cleanup.
    std::filesystem::remove_all(folder);
}

// A settings struct names each field once, with its range; ReadSettings fills it from an object.
struct Settings {
    // These initial values double as the defaults: a key absent from the object leaves its field
    // as it is.
    float speed = 7.0f;
    int32_t count = 2;
    bool on = false;
    std::vector<float> targets{1.0f};

    template <class Fields>
    void Bind(Fields& field) {
        field("speed", speed, 0.0f, 100.0f);
        field("count", count, 0, 10);
        field("on", on);
        // The range applies to each element, and the last number is the most entries the list may
        // have.
        field("targets", targets, -5.0f, 5.0f, 4);
    }
};

TEST(ContentReader, ASettingsStructIsReadByTheNamesItBinds) {
    ContentReader reader = ContentReader::FromText(R"({"speed": 9, "on": true, "other": 1})", "s.json");
    const ContentEntry root = reader.Root();
    Settings settings;
    ReadSettings(root, settings);
    EXPECT_EQ(settings.speed, 9.0f);
    EXPECT_EQ(settings.count, 2);  // its own default
    EXPECT_TRUE(settings.on);
    EXPECT_TRUE(reader.Ok());
    // Must follow ReadSettings, which asks for the bound names. ReadSettings itself accepts the
    // unknown key, as the Ok check just above shows.
    root.NoOtherKeys();
    EXPECT_EQ(reader.Error(), "s.json: other: unknown key \"other\"");

    ContentReader bad = ContentReader::FromText(R"({"targets": [1, 2, 3, 4, 5]})", "s.json");
    ReadSettings(bad.Root(), settings);
    EXPECT_EQ(bad.Error(), "s.json: targets: must have at most 4 entries (it has 5)");
    // A refused list leaves the field untouched. The first read had no targets either, so the
    // initial {1} is still there.
    EXPECT_EQ(settings.targets, std::vector<float>{1.0f});
}

}  // namespace
}  // namespace lr::test
