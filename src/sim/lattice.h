// The lattice-Boltzmann channel of the "LatticeBoltzmann" demo, apart from the runtime: D2Q9,
// single relaxation time, fluid entering at the left edge with velocity ux0, leaving at the
// right, stopped by the top and bottom walls and bounced back by interior obstacle nodes.
//
// One step is, in effect: streaming of f into ftemp (no wrapping), the boundary rules on ftemp
// (inlet, outlet, top and bottom walls, the four corners) and bounce-back into f at interior
// obstacles, the macroscopic density and velocity, and the BGK collision of every non-obstacle
// node, row by row, with a row cut short (and "error: negative density" logged) where a node's
// population sum goes negative. The result is exactly that of those passes run one after
// another. The implementation runs them as one pass over the lattice: interior nodes pull their
// streamed populations straight from the previous frame's populations (kept one array per
// direction) and collide in registers, writing the next frame's populations into a second
// buffer. Only the nodes of the outer ring (and the column the outlet copies) are streamed into
// ftemp and go through the boundary rules one by one; they then collide like the others. A row
// with a negative density, or with obstacles on the ring, is done node by node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

#include "sim/d2q9.h"

namespace sim {

namespace lattice {
struct RowPointers;
using RowFunction = bool (*)(const RowPointers&, int, int, float);
}  // namespace lattice

// The interior kernel's lanes: plain floats, or 4, 8 or 16 at a time. All give the same bits.
enum class LatticeKernel { Scalar, Sse2, Avx2, Avx512 };
// The kernels this build and this processor can run, plainest first; the last is the default.
std::vector<LatticeKernel> latticeKernels();
const char* latticeKernelName(LatticeKernel k);  // "scalar", "SSE2", "AVX2", "AVX-512"

class LatticeChannel {
public:
    // lx x ly nodes (each at least 3); `solid(x, y)` marks obstacle nodes. Every node starts at
    // density 1 and velocity (ux0, 0), populations at equilibrium.
    LatticeChannel(int lx, int ly, const std::function<bool(int x, int y)>& solid = {});

    int lx() const { return lx_; }
    int ly() const { return ly_; }
    float omegaf = 1.5384616f;
    float ux0() const { return ux0_; }

    std::vector<float> density, ux, uy;  // lx * ly, node x + lx * y
    std::vector<std::uint8_t> obst;

    // Population k of node (x, y) after the last step (post-collision; bounced at obstacles).
    float f(int x, int y, int k) const { return cur()[plane(k) + node(x, y)]; }
    void setF(int x, int y, int k, float value) { cur()[plane(k) + node(x, y)] = value; }

    LatticeKernel kernel() const { return kernel_; }
    // Runs the interior with kernel k from the next step on; false (and nothing changes) when
    // this build or processor cannot run it.
    bool useKernel(LatticeKernel k);

    // One frame of the solver (everything but drawing). Returns the number of rows cut short by
    // a negative density (each logged once).
    int step();

private:
    std::size_t plane(int k) const { return static_cast<std::size_t>(k) * stride_; }
    std::size_t node(int x, int y) const {
        return static_cast<std::size_t>(x) + static_cast<std::size_t>(lx_) * y;
    }
    void streamEdges();
    void edgeRules();
    void pullEdge(int x, int y);
    bool fastNodes(int y, int begin, int end, bool streamed);
    void exactRow(int y, bool& logged);
    void gather(int x, int y, float t[9]) const;

    LatticeKernel kernel_ = LatticeKernel::Scalar;
    lattice::RowFunction row_ = nullptr;
    int lx_, ly_;
    std::size_t n_;
    std::size_t stride_;  // floats from one direction's plane to the next (see the constructor)
    float ux0_;
    static constexpr std::size_t kBufferShift = 512;
    std::vector<float> pop_;  // this frame's and the next frame's populations, one plane per direction
    std::size_t curOff_ = 0, nextOff_ = 0;
    float* cur() { return pop_.data() + curOff_; }
    const float* cur() const { return pop_.data() + curOff_; }
    float* next() { return pop_.data() + nextOff_; }
    std::vector<float> ftemp_;  // streamed populations of the ring and the outlet's source column
    std::vector<float> solid_;  // obst as 0 / 1 for the interior kernel
    bool ringRowSolid_[2] = {false, false};  // the bottom and top rows hold obstacles
    std::vector<std::uint8_t> rowSolid_;     // a row holds obstacles between its ends
};

}  // namespace sim
