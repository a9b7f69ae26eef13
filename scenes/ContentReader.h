#pragma once
// Reads settings out of a content file with defaults, collecting the first error as "<file>: <entry>: <problem>".

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace lr {

// The folder content is read from: $LANERUNNER_ASSETS if set, else the assets folder the game was built with.
std::filesystem::path AssetFolder();

class ContentReader {
public:
    // Parses `relativePath` inside the asset folder; a missing or malformed file is an error.
    explicit ContentReader(std::string relativePath);
    ContentReader(std::string sourceName, nlohmann::json content)
        : source(std::move(sourceName)), root(std::move(content)) {}

    // A view of an object entry (missing: an empty object, so every setting keeps its default).
    class Section {
    public:
        Section Child(std::string_view key) const;
        float Float(std::string_view key, float fallback) const;
        int Int(std::string_view key, int fallback) const;
        bool Bool(std::string_view key, bool fallback) const;
        std::string String(std::string_view key, std::string fallback) const;
        glm::vec3 Vec3(std::string_view key, glm::vec3 fallback) const;
        std::vector<float> Floats(std::string_view key, std::vector<float> fallback) const;
        std::vector<int> Ints(std::string_view key, std::vector<int> fallback) const;
        std::vector<std::string> Strings(std::string_view key, std::vector<std::string> fallback) const;

    private:
        friend class ContentReader;
        Section(ContentReader& owner, const nlohmann::json* entry, std::string entryPath)
            : reader(&owner), node(entry), path(std::move(entryPath)) {}
        const nlohmann::json* Find(std::string_view key) const;
        std::string Entry(std::string_view key) const;
        ContentReader* reader;
        const nlohmann::json* node;
        std::string path;
    };

    Section Root() { return Section(*this, &root, ""); }
    bool Ok() const { return error.empty(); }
    const std::string& Error() const { return error; }
    const std::string& Source() const { return source; }
    void Fail(const std::string& entry, const std::string& problem);

private:
    std::string source;
    nlohmann::json root;
    std::string error;
};

}  // namespace lr
