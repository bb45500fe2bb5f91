// Feeds arbitrary bytes to the level record decoder. Besides not crashing, every stream it
// accepts must hold a writable record that encodes and decodes back to itself.
#include <cstdio>
#include <cstdlib>

#include "levels/nrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const levels::DecodeResult r = levels::decodeSave({data, size});
    if (!r.ok()) {
        if (r.error.offset > size || r.error.reason.empty()) {
            std::fprintf(stderr, "bad error report: offset %zu of %zu, \"%s\"\n", r.error.offset, size,
                         r.error.reason.c_str());
            std::abort();
        }
        return 0;
    }
    if (auto invalid = levels::validate(*r.save)) {
        std::fprintf(stderr, "decoded a record that cannot be written: %s\n", invalid->c_str());
        std::abort();
    }
    const std::vector<std::uint8_t> encoded = levels::encodeSave(*r.save);
    const levels::DecodeResult again = levels::decodeSave(encoded);
    if (!again.ok() || levels::encodeSave(*again.save) != encoded) {
        std::fprintf(stderr, "an encoded record does not decode back to itself\n");
        std::abort();
    }
    return 0;
}
