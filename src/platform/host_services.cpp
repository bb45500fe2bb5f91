// Web-address check and the recording host services.
#include "platform/host_services.h"

#include "platform/log.h"

namespace platform {

bool isWebAddress(std::string_view url) {
    auto starts = [&](std::string_view p) { return url.substr(0, p.size()) == p; };
    std::size_t scheme = starts("https://") ? 8 : starts("http://") ? 7 : 0;
    if (scheme == 0 || url.size() <= scheme) return false;
    // Reading bytes as unsigned keeps UTF-8 bytes (0x80 and up) above the 0x20 limit; as signed
    // values they would be negative and refused.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>') return false;
    return true;
}

std::shared_ptr<HostRecord> recordHostServices(Runtime& rt) {
    auto rec = std::make_shared<HostRecord>();
    Runtime::Host& h = rt.host();
    // Every hook holds its own shared_ptr, so recording goes on after the caller drops the result.
    // Views are copied into strings.
    h.share = [rec](std::string_view text) {
        rec->shared.emplace_back(text);
        log::write("Shared: " + std::string(text));
    };
    h.openUrl = [rec](std::string_view url) {
        if (!isWebAddress(url)) {
            rec->refused.emplace_back(url);
            log::write("Refused to open \"" + std::string(url) + "\": only http and https addresses are opened.");
            return;
        }
        rec->opened.emplace_back(url);
        log::write("Opened " + std::string(url));
    };
    h.keepAwake = [rec](bool on) { rec->keepAwake = on ? 1 : 0; };
    h.quit = [rec] { ++rec->quits; };
    return rec;
}

}  // namespace platform
