// Read-only binary resources packaged into the program, looked up by name
// (for example the level files "gm12" and solutions "so12").
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Registers one packaged resource at start-up; the build generates one per packaged file.
struct ResourceRegistration {
    ResourceRegistration(const char* name, const unsigned char* data, std::size_t size);
};

namespace resources {

// The bytes of the packaged resource `name`, or an empty span when there is none.
std::span<const std::uint8_t> find(std::string_view name);
bool exists(std::string_view name);
// Every packaged resource name, sorted.
std::vector<std::string> names();
// Adds or replaces a resource at run time (tests and tools); the bytes are copied.
void add(std::string_view name, std::span<const std::uint8_t> bytes);
void remove(std::string_view name);

}  // namespace resources
}  // namespace platform
