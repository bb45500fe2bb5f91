/*
 * Keeps one process-wide map from names to byte ranges, filled by static registrations and by
 * run-time additions, and hands out views into it without copying.
 */
#include "platform/resources.h"

#include <map>

namespace platform {

namespace {
struct Entry {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::vector<std::uint8_t> owned;  // bytes added at run time
};
// The map is built on first use, so registrations that run during static initialisation find it
// ready whatever the order of the source files.
std::map<std::string, Entry, std::less<>>& registry() {
    static std::map<std::string, Entry, std::less<>> r;
    return r;
}
}  // namespace

// The bytes are not copied and must outlive the entry; a repeated name replaces the earlier one.
ResourceRegistration::ResourceRegistration(const char* name, const unsigned char* data, std::size_t size) {
    auto& e = registry()[name];
    e.owned.clear();
    e.data = data;
    e.size = size;
}

namespace resources {

std::span<const std::uint8_t> find(std::string_view name) {
    auto& r = registry();
    auto it = r.find(name);
    if (it == r.end()) return {};
    return {it->second.data, it->second.size};
}

bool exists(std::string_view name) { return registry().find(name) != registry().end(); }

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto& [k, v] : registry()) out.push_back(k);
    return out;
}

void add(std::string_view name, std::span<const std::uint8_t> bytes) {
    auto& e = registry()[std::string(name)];
    e.owned.assign(bytes.begin(), bytes.end());
    // Taken after the assign, which may have moved the buffer. Spans found earlier for this name
    // are then stale.
    e.data = e.owned.data();
    e.size = e.owned.size();
}

void remove(std::string_view name) {
    auto& r = registry();
    if (auto it = r.find(name); it != r.end()) r.erase(it);
}

}  // namespace resources
}  // namespace platform
