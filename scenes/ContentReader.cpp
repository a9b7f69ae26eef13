/*
 * Loads one JSON file from the asset folder and hands out typed values, with the caller's fallback
 * for a key that is absent or of the wrong type. Reading starts at Root() and goes down through
 * Child(); the sections share the reader's one error. They hold pointers to the reader and into
 * its JSON tree, so the reader must outlive them and stay in place. A wrong type does not stop
 * reading, so check Ok() after the last read: a fallback looks like a real value.
 */
#include "scenes/ContentReader.h"

#include <cstdlib>
#include <fstream>

namespace lr {

// A variable that is set but empty counts as unset. It is read afresh on each call, not cached.
std::filesystem::path AssetFolder() {
    if (const char* fromEnvironment = std::getenv("LANERUNNER_ASSETS"); fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    return LR_ASSET_DIR;
}

// Each failure leaves an empty object as the root, so sections can still be read and give their
// fallbacks; only Ok() tells that the file was bad.
ContentReader::ContentReader(std::string relativePath) : source(relativePath) {
    const std::filesystem::path file = AssetFolder() / relativePath;
    std::ifstream in(file);
    if (!in) {
        Fail("", "cannot open " + file.string());
        root = nlohmann::json::object();
        return;
    }
    // The false turns off parse exceptions: a syntax error comes back as a discarded value
    // instead, which is tested before the value's type.
    root = nlohmann::json::parse(in, nullptr, false);
    if (root.is_discarded()) {
        Fail("", "not valid JSON");
        root = nlohmann::json::object();
    } else if (!root.is_object()) {
        Fail("", "the file must hold one JSON object");
        root = nlohmann::json::object();
    }
}

// With the entry "runner.mass" the text is "<source>: runner.mass: <problem>"; an empty entry,
// used for whole-file faults, drops the middle part.
void ContentReader::Fail(const std::string& entry, const std::string& problem) {
    if (!error.empty()) return;  // the first problem is the one to fix first
    error = source + ": " + (entry.empty() ? "" : entry + ": ") + problem;
}

// Null means the key is absent. A key written with a JSON null is found, so the typed getters
// report it as a wrong type.
const nlohmann::json* ContentReader::Section::Find(std::string_view key) const {
    if (!node || !node->is_object()) return nullptr;
    auto it = node->find(key);
    return it == node->end() ? nullptr : &*it;
}

std::string ContentReader::Section::Entry(std::string_view key) const {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// A child of the wrong type is reported, then treated like a missing one. It keeps its full path,
// such as "camera.view", for messages about keys below it.
ContentReader::Section ContentReader::Section::Child(std::string_view key) const {
    const nlohmann::json* child = Find(key);
    if (child && !child->is_object()) {
        reader->Fail(Entry(key), "expected an object");
        child = nullptr;
    }
    return Section(*reader, child, Entry(key));
}

float ContentReader::Section::Float(std::string_view key, float fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    // Whole numbers pass as well: 3 reads as 3.0f.
    if (!value->is_number()) {
        reader->Fail(Entry(key), "expected a number");
        return fallback;
    }
    return value->get<float>();
}

int ContentReader::Section::Int(std::string_view key, int fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    // The JSON library stores 3.0 as a floating-point value, so it is refused here.
    if (!value->is_number_integer()) {
        reader->Fail(Entry(key), "expected a whole number");
        return fallback;
    }
    return value->get<int>();
}

bool ContentReader::Section::Bool(std::string_view key, bool fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    if (!value->is_boolean()) {
        reader->Fail(Entry(key), "expected true or false");
        return fallback;
    }
    return value->get<bool>();
}

std::string ContentReader::Section::String(std::string_view key, std::string fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    if (!value->is_string()) {
        reader->Fail(Entry(key), "expected a string");
        return fallback;
    }
    return value->get<std::string>();
}

glm::vec3 ContentReader::Section::Vec3(std::string_view key, glm::vec3 fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    // The size test comes before the indexing, which must not go past the array's end.
    if (!value->is_array() || value->size() != 3 || !(*value)[0].is_number() || !(*value)[1].is_number() ||
        !(*value)[2].is_number()) {
        reader->Fail(Entry(key), "expected three numbers [x, y, z]");
        return fallback;
    }
    return {(*value)[0].get<float>(), (*value)[1].get<float>(), (*value)[2].get<float>()};
}

std::vector<float> ContentReader::Section::Floats(std::string_view key, std::vector<float> fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    std::vector<float> out;
    if (value->is_array()) {
        for (const nlohmann::json& item : *value) {
            if (!item.is_number()) break;
            out.push_back(item.get<float>());
        }
    }
    // The loop stops at the first wrong item, which leaves the sizes unequal: [1, "a", 3] gives
    // one value out of three, so the whole list is refused.
    if (!value->is_array() || out.size() != value->size() || out.empty()) {
        reader->Fail(Entry(key), "expected a list of numbers");
        return fallback;
    }
    return out;
}

std::vector<int> ContentReader::Section::Ints(std::string_view key, std::vector<int> fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    std::vector<int> out;
    if (value->is_array()) {
        for (const nlohmann::json& item : *value) {
            if (!item.is_number_integer()) break;
            out.push_back(item.get<int>());
        }
    }
    if (!value->is_array() || out.size() != value->size() || out.empty()) {
        reader->Fail(Entry(key), "expected a list of whole numbers");
        return fallback;
    }
    return out;
}

std::vector<std::string> ContentReader::Section::Strings(std::string_view key,
                                                         std::vector<std::string> fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    std::vector<std::string> out;
    if (value->is_array()) {
        for (const nlohmann::json& item : *value) {
            if (!item.is_string()) break;
            out.push_back(item.get<std::string>());
        }
    }
    // An empty list is refused too, so the result is empty only if the caller's fallback is.
    if (!value->is_array() || out.size() != value->size() || out.empty()) {
        reader->Fail(Entry(key), "expected a list of strings");
        return fallback;
    }
    return out;
}

}  // namespace lr
