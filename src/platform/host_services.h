// Host services beside the runtime's Host hooks: the check every opener applies to a web address,
// and a recorder that headless runs and tests install, so what the game asked the host to do
// (share a text, open a page, keep the screen awake, quit) can be read back.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime.h"

namespace platform {

// True for an http or https address without blanks, quotes or control characters: the only
// addresses the game ever hands to a browser.
bool isWebAddress(std::string_view url);

struct HostRecord {
    std::vector<std::string> shared;  // texts given to the share sheet
    std::vector<std::string> opened;  // web addresses opened
    std::vector<std::string> refused; // addresses refused by isWebAddress
    int keepAwake = -1;               // last request: 1 on, 0 off, -1 none
    int quits = 0;
};

// Replaces the runtime's host services with ones that only record, and returns the record (it
// lives as long as the hooks hold it).
std::shared_ptr<HostRecord> recordHostServices(Runtime& rt);

}  // namespace platform
