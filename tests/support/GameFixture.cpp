/*
 * Picks the entries of a hook log that start with a prefix, in order; an empty prefix keeps all.
 */
#include "support/GameFixture.h"

namespace lr::test {

std::vector<std::string> Filter(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& entry : log) {
        if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
    }
    return out;
}

}  // namespace lr::test
