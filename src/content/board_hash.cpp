/*
 * Folds the board's pieces into one 64-bit number by feeding each live piece's rounded position,
 * then its subtree depth first, into a single running Hasher, so the order of pieces and children
 * counts as much as their contents.
 */
#include "content/board_hash.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "levels/save.h"
#include "platform/node.h"

namespace content {

namespace {

// FNV-1a, 64 bits.
class Hasher {
public:
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 0x100000001b3ull;
        }
    }
    void text(std::string_view s) {
        bytes(s.data(), s.size());
        bytes("", 1);  // a separator, so "ab"+"c" differs from "a"+"bc"
    }
    void number(std::int64_t v) { bytes(&v, sizeof v); }
    void flag(bool b) { number(b ? 1 : 0); }
    // Rounding gives 1.234 as 123, and -0.001 as plain 0. NaN and infinity have no integer to
    // round to, so they share one fixed number.
    void coordinate(float v) { number(std::isfinite(v) ? std::llround(static_cast<double>(v) * 100.0) : 0x7fffffff); }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

// Without the closing mark, A holding B and C would feed the same stream as A holding B holding C.
void addTree(Hasher& h, const platform::Node& n) {
    h.text(n.name());
    h.text(n.tag());
    h.flag(n.activeSelf());
    for (const platform::Node* c : n.children())
        if (!c->removalPending()) addTree(h, *c);
    h.text(")");  // the end of the node's children
}

}  // namespace

std::uint64_t boardHash(const platform::Runtime& rt) {
    Hasher h;
    for (const platform::Node* piece : rt.findAllWithTag(levels::kPieceTag)) {
        if (piece->removalPending()) continue;
        const platform::Vec3 p = piece->position();
        h.coordinate(p.x);
        h.coordinate(p.y);
        h.coordinate(p.z);
        addTree(h, *piece);
    }
    return h.value();
}

std::string boardHashText(const platform::Runtime& rt) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(boardHash(rt)));
    return buf;
}

}  // namespace content
