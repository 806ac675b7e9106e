// The fast sweeps: a line at a time, exactly what visiting its cells one by
// one with updatecell() gives.
//
// This file is compiled once per instruction set (see CMakeLists.txt), each
// time into the namespace SWEEPKERNEL: portable C++ with no intrinsics
// (SWEEPNOSIMD), SSE2 (every x86-64 processor) and AVX2.
//
// Why a line can be done at once: while a sweep works on one line (a column
// in sweeps 1 and 3, a row in sweeps 2 and 4) only that line changes. For a
// cell p of the line, in the order the sweep visits it, the neighbours fall
// into three groups:
//   - the 20 in the four lines beside it, fixed while the line is swept;
//   - the two of its own line not yet visited (p+1 and p+2 in visiting
//     order), still holding their values from before the line;
//   - the two of its own line visited just before it (p-1, p-2), which hold
//     their new values: 0, unless they were just born. Before the first
//     visit these are cells the wrap maps into the line, not yet visited:
//     they enter with their values as they stand ("seeds").
// The first two groups give a count c0 and a sum s0 for the whole line at
// once (vector loops). A live cell dies; a dead cell is born exactly when
// c0 + (live cells at p-1 and p-2) is 3. That dependency along the line is
// solved with 64-bit masks: with b the births, m1/m2/m3 the dead cells whose
// c0 is 1/2/3, and P1, P2 the births one and two places earlier,
//   b = m3 & ~P1 & ~P2 | m2 & (P1 ^ P2) | m1 & P1 & P2,
// iterated to its fixed point (unique, since each bit only depends on
// earlier ones): per word, or with AVX2 for the whole line at once, every
// word stepping side by side. A birth takes s0 / 3, except a birth right
// after a birth, which also adds the new values before it: those few are
// fixed up one by one, in visiting order.
//
// The last visit of a line reads a cell at the far end of its own line that
// this line has already changed (the wrap); it is done straight from the
// grid (visitdirect).
//
// With AVX2 the passes over a line are 32 cells wide, and the class masks
// come straight from their compares (movemask) instead of a pass of their
// own.
//
// Columns are contiguous in the grid, rows are not. A row sweep therefore
// reads the grid a block of rows at a time (16, or 32 with AVX2: the bytes of
// a vector), column by column: for every row of the block, the count and sum
// of its not-yet-visited neighbours (the two rows on the unvisited side and
// its own row's unvisited cells) and the liveness of its own cells, which do
// not change before the row's visit. Each 16 columns' results are put into
// row order with in-register transposes. The two rows on the visited side
// enter as boxes: per x, the count and sum of their five cells from x - 2 to
// x + 2, made from each row's new values right after it is swept.
//
// A row's new values go into the grid's columns a block at a time, once the
// block is swept (transposed, a column's bytes of the block in one store),
// all but the few cells the row's last visit reads straight from the grid,
// which go in at once.
//
// Scratch: counts, sums, liveness masks and the new values of the line being
// swept, a row block's counts and sums and its new rows, and the two boxes,
// in static storage; nothing is allocated while running.
#include "automaton/sweepkernel.h"

#include "graphics/draw.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__) && !defined(SWEEPNOSIMD)
#include <immintrin.h>
#define SWEEPSIMD 1
#if defined(__AVX2__)
#define SWEEPWIDE 1 // 256-bit vectors
#endif
#endif

namespace SWEEPKERNEL {

namespace {

// Line arrays are indexed by q = position + qoffset: the bulk of a line
// (the cells from its lowest visited position, 2 in the sweeps that visit
// downwards and 1 in those that visit upwards) starts at q = 32, so that the
// 32-wide passes fill whole halves of the mask words, and the wrap's
// positions before a line have a place too.
template <bool Desc> constexpr int qoffset = Desc ? 30 : 31;
constexpr int WORDS = 11;  // bits for q from 0 to 703
constexpr int VWORDS = 12; // WORDS rounded up to whole 256-bit vectors (the last word 0)
constexpr int Q = 64 * WORDS;
static_assert(qoffset<false> + GRIDWIDTH + 2 <= Q && qoffset<false> + GRIDHEIGHT + 2 <= Q,
              "a line, with the wrap's positions, fits in the line arrays");
[[maybe_unused]] constexpr int XCOLS = GRIDWIDTH + 4; // extended columns, x from -2 (scalar rows)
constexpr int ROWCELLS = GRIDWIDTH + 16; // a row in row order, with room for whole vectors
// Rows per block in the row sweeps: one lane a row, so a block is exactly the
// byte lanes of one vector, 32 of a 256-bit one (SWEEPWIDE) and 16 of a
// 128-bit one. The block transposes (transposebytes, transposegroup) move
// exactly one vector of rows from column order to row order, and the passes
// over a block's lanes step one vector at a time, so BLOCK is not a free
// tuning knob: built with any other size (tried: 8 and 32 for SSE2, 16 and 64
// for AVX2, with a throwaway override of this constant), the sweeps are wrong
// from the first generation (sweeps_test's EveryImplementationMatchesTheReference
// fails), so no other size could be timed without rewriting the transposes.
// 480 rows are 30 blocks of 16 or 15 of 32: no partial block either way.
#ifdef SWEEPWIDE
constexpr int BLOCK = 32;
#else
constexpr int BLOCK = 16;
#endif
static_assert(GRIDHEIGHT % BLOCK == 0, "the rows are whole blocks");

alignas(64) std::uint8_t hc[Q];  // column sweeps: live cells across the 4 columns beside, per row
alignas(64) std::uint16_t hs[Q]; // their sum
alignas(64) std::uint16_t s0[Q]; // sum over the static neighbours
alignas(64) std::uint8_t v0[Q];  // s0 / 3
#ifndef SWEEPWIDE
// (256-bit code makes the class masks straight from its vectors instead)
alignas(64) std::uint8_t c0[Q];   // count over the static neighbours
alignas(64) std::uint8_t live[Q]; // 1 where the line's cell is live before the line is swept
#endif
alignas(64) std::uint8_t nv[Q]; // the line's new values; the seeds before it
alignas(32) std::uint64_t m1[VWORDS], m2[VWORDS], m3[VWORDS]; // dead cells whose c0 is 1, 2, 3
alignas(32) std::uint64_t births[VWORDS];
alignas(32) std::uint64_t fixups[VWORDS];

// Row blocks: per extended column i = x + 2 (x from -2 to 641), per row of
// the block (lane): the count and sum of the unvisited side's two rows; the
// count and sum of the row's own cells i and i + 1; the own cell's liveness.
#ifndef SWEEPSIMD
alignas(64) std::uint8_t blc[XCOLS][BLOCK];
alignas(64) std::uint16_t bls[XCOLS][BLOCK];
alignas(64) std::uint8_t bpc[XCOLS][BLOCK];
alignas(64) std::uint16_t bps[XCOLS][BLOCK];
alignas(64) std::uint8_t blive[XCOLS][BLOCK];
#endif
#ifdef SWEEPSIMD
// per x of a group of 16: static count | own liveness << 7, and static sum
// (its lanes in wordlanes order)
alignas(64) std::uint8_t clxgroup[16][BLOCK];
alignas(64) std::uint16_t slgroup[16][BLOCK];
#else
alignas(64) std::uint8_t bclx[GRIDWIDTH][BLOCK]; // per x: static count | own liveness << 7
alignas(64) std::uint16_t bsl[GRIDWIDTH][BLOCK]; // per x: static sum
#endif
// The same in row order: one row of the block after another.
alignas(64) std::uint8_t rowclx[BLOCK][ROWCELLS];
// The block's rows swept so far, their new values, per x.
alignas(64) std::uint8_t blockrows[BLOCK][ROWCELLS];
alignas(64) std::uint16_t rowsl[BLOCK][ROWCELLS];
// A row visited before the one being swept, as its neighbours see it: per x,
// the count and the sum of its five cells from x - 2 to x + 2.
struct rowbox {
    alignas(64) std::uint8_t count[ROWCELLS];
    alignas(64) std::uint16_t sum[ROWCELLS];
};
rowbox boxa, boxb;

inline std::uint8_t nz(std::uint8_t v) {
    return v != 0;
}
inline std::uint8_t third(unsigned s) {
    return static_cast<std::uint8_t>((s * 43691u) >> 17);
}
// The same for a 16-bit sum, written as the high half of a 16 x 16-bit
// product and a shift, which the compiler turns into vector multiplies.
// (Not every instruction set's build uses it: the 128-bit kernel for
// WebAssembly has its own vector form.)
[[maybe_unused]] inline std::uint8_t third16(std::uint16_t s) {
    const auto high = static_cast<std::uint16_t>((std::uint32_t(s) * 43691u) >> 16);
    return static_cast<std::uint8_t>(high >> 1);
}

// The start of each W-wide chunk from lo to hi (hi - lo >= W - 1), the last
// one moved back to end at hi: it overlaps the one before, which is harmless
// where a chunk only writes what it computes from inputs it does not change.
template <int W, class F> inline void chunks(int lo, int hi, F f) {
    for (int at = lo;; at += W) {
        if (at + W - 1 >= hi) {
            f(hi - (W - 1));
            return;
        }
        f(at);
    }
}

#ifdef SWEEPSIMD
// 16 bytes or 8 16-bit values from anywhere, and 1 in each byte lane where v
// is not 0 (else 0): the vector forms of the loads and of nz().
inline __m128i loadbytes(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
inline __m128i loadwords(const std::uint16_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
inline __m128i nonzero(__m128i v) {
    return _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_set1_epi8(1));
}
inline void storebytes(std::uint8_t* at, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
}
inline void storewords(std::uint16_t* at, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
}
#endif

#ifdef SWEEPWIDE
// The 256-bit forms: 32 bytes, 16 16-bit values, and 16 bytes widened to
// 16-bit values, from anywhere.
inline __m256i loadbytes32(const std::uint8_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
inline __m256i loadwords16(const std::uint16_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
inline __m256i widen16(const std::uint8_t* at) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}
inline void storebytes32(std::uint8_t* at, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
}
inline void storewords16(std::uint16_t* at, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
}
// Sets the 32 bits of mask from bit q on (an overlapping chunk sets the
// same bits again: harmless). Where q starts half a word, that half is
// simply stored (the bits are little-endian on every processor with AVX2).
inline void putbits(std::uint64_t* mask, int q, unsigned bits) {
    if ((q & 31) == 0) {
        std::memcpy(reinterpret_cast<unsigned char*>(mask) + (q >> 3), &bits, 4);
        return;
    }
    const int w = q >> 6, at = q & 63;
    mask[w] |= std::uint64_t(bits) << at;
    if (at > 32) mask[w + 1] |= std::uint64_t(bits) >> (64 - at);
}
// 32 16-bit values in two vectors, in the order byte unpacking gives: lo
// holds lanes 0 to 7 and 16 to 23, hi the others, as each 128-bit half
// unpacks by itself.
struct sums32 {
    __m256i lo, hi;
};
// a + b per byte lane, as 16-bit values: each pair of bytes side by side,
// summed by a multiply-add (unsigned bytes times 1: no saturation below
// 32767).
inline sums32 pairsum(__m256i a, __m256i b) {
    const __m256i ones = _mm256_set1_epi8(1);
    return {_mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), ones),
            _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), ones)};
}
// The live cells among a, b, c and d per byte lane: 4 less the zeros (a
// compare gives -1 for each).
inline __m256i livecount4(__m256i a, __m256i b, __m256i c, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i zeros =
        _mm256_add_epi8(_mm256_add_epi8(_mm256_cmpeq_epi8(a, zero), _mm256_cmpeq_epi8(b, zero)),
                        _mm256_add_epi8(_mm256_cmpeq_epi8(c, zero), _mm256_cmpeq_epi8(d, zero)));
    return _mm256_add_epi8(zeros, _mm256_set1_epi8(4));
}
// a + b + c + d per byte lane, the same way.
inline sums32 sums4(__m256i a, __m256i b, __m256i c, __m256i d) {
    const sums32 ab = pairsum(a, b), cd = pairsum(c, d);
    return {_mm256_add_epi16(ab.lo, cd.lo), _mm256_add_epi16(ab.hi, cd.hi)};
}
// Stores such sums in lane order.
inline void storesums(std::uint16_t* at, sums32 s) {
    storewords16(at, _mm256_permute2x128_si256(s.lo, s.hi, 0x20));
    storewords16(at + 16, _mm256_permute2x128_si256(s.lo, s.hi, 0x31));
}
// The class masks of 32 cells from q on: the dead ones (dead: 0xff) whose
// static count is 1, 2 and 3, from compares.
inline void putclasses(int q, __m256i count, __m256i dead) {
    std::uint64_t* const masks[3] = {m1, m2, m3};
    for (int k = 1; k <= 3; ++k)
        putbits(masks[k - 1], q,
                unsigned(_mm256_movemask_epi8(_mm256_and_si256(
                    dead, _mm256_cmpeq_epi8(count, _mm256_set1_epi8(static_cast<char>(k)))))));
}
// Stores the static sums of 32 cells from q on (lo: the first 16) into s0,
// and their thirds into v0.
inline void putsums(int q, __m256i lo, __m256i hi) {
    storewords16(s0 + q, lo);
    storewords16(s0 + q + 16, hi);
    const __m256i thirdmul = _mm256_set1_epi16(static_cast<short>(43691));
    auto thirds = [&](__m256i sum) { // as third16
        return _mm256_srli_epi16(_mm256_mulhi_epu16(sum, thirdmul), 1);
    };
    // packing works within 128-bit halves: put the quarters back in order
    storebytes32(v0 + q,
                 _mm256_permute4x64_epi64(_mm256_packus_epi16(thirds(lo), thirds(hi)), 0xd8));
}
#endif

// For each 8-bit mask, the 64-bit word with 0xff in the bytes whose bit is set.
struct bytemasktable {
    std::uint64_t of[256];
    constexpr bytemasktable() : of() {
        for (int m = 0; m < 256; ++m)
            for (int i = 0; i < 8; ++i)
                if (m >> i & 1)
                    of[m] |= 0xffull
                             << (std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i));
    }
};
constexpr bytemasktable bytemasks;

inline std::uint64_t rangebits(int w, int lo, int hi) {
    const int first = 64 * w, last = first + 63;
    if (hi < first || lo > last) return 0;
    const int a = lo > first ? lo - first : 0;
    const int b = hi < last ? hi - first : 63;
    const std::uint64_t upto = b == 63 ? ~0ull : ((1ull << (b + 1)) - 1);
    return upto & ~((1ull << a) - 1);
}

#ifndef SWEEPWIDE
// The dead cells of the line whose static count is 1, 2 and 3, as masks
// over q from lo to hi.
void classmasks(int lo, int hi) {
    for (int w = 0; w < WORDS; ++w) {
        const std::uint64_t range = rangebits(w, lo, hi);
        std::uint64_t a = 0, b = 0, c = 0;
        if (range != 0) {
#ifdef SWEEPSIMD
            for (int k = 0; k < 4; ++k) {
                const int p = 64 * w + 16 * k;
                const __m128i cnt = _mm_load_si128(reinterpret_cast<const __m128i*>(c0 + p));
                const __m128i lv =
                    _mm_cmpgt_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(live + p)),
                                   _mm_setzero_si128());
                // dead cells keep their count; live ones become 0, which is no class
                const __m128i cls = _mm_andnot_si128(lv, cnt);
                const int shift = 16 * k;
                auto bits = [&](__m128i v) {
                    return std::uint64_t(unsigned(_mm_movemask_epi8(v))) << shift;
                };
                a |= bits(_mm_cmpeq_epi8(cls, _mm_set1_epi8(1)));
                b |= bits(_mm_cmpeq_epi8(cls, _mm_set1_epi8(2)));
                c |= bits(_mm_cmpeq_epi8(cls, _mm_set1_epi8(3)));
            }
#else
            for (int i = 0; i < 64; ++i) {
                const int p = 64 * w + i;
                const unsigned k = live[p] ? 0u : c0[p];
                a |= std::uint64_t(k == 1) << i;
                b |= std::uint64_t(k == 2) << i;
                c |= std::uint64_t(k == 3) << i;
            }
#endif
        }
        m1[w] = a & range;
        m2[w] = b & range;
        m3[w] = c & range;
    }
}
#endif

#ifdef SWEEPWIDE
// The seeds as bits: bit b1 of word w1, bit b2 of word w2 (0: the seed is dead).
struct seedbits {
    int w1;
    std::uint64_t b1;
    int w2;
    std::uint64_t b2;
};
// The births of a line whose bits lie in the first 4 V words (see solvebirths).
template <bool Desc, int V>
void solvewide(const std::uint64_t* m1, const std::uint64_t* m2, const std::uint64_t* m3,
               seedbits seed) {
    // The whole line at once, V vectors of four words: every word steps
    // from the previous step's words (the one before it included), until no
    // word changes. That takes as many steps as the longest chain of the
    // line, but the words' steps run side by side and the loop ends once.
    auto load = [](const std::uint64_t* at) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
    };
    __m256i c1[V], c2[V], c3[V], sd[V], b[V], p1[V], p2[V];
    for (int k = 0; k < V; ++k) {
        c1[k] = load(m1 + 4 * k);
        c2[k] = load(m2 + 4 * k);
        c3[k] = load(m3 + 4 * k);
        // (made in registers: a vector loaded from words just stored one
        // by one would wait for those stores to reach the cache)
        auto word = [&](int w) {
            return static_cast<long long>((w == seed.w1 ? seed.b1 : 0) |
                                          (w == seed.w2 ? seed.b2 : 0));
        };
        sd[k] = _mm256_setr_epi64x(word(4 * k), word(4 * k + 1), word(4 * k + 2), word(4 * k + 3));
        b[k] = _mm256_or_si256(c3[k], sd[k]);
    }
    for (;;) {
        // The word before each word in visiting order, in its lane.
        __m256i rot[V];
        for (int k = 0; k < V; ++k)
            rot[k] =
                Desc ? _mm256_permute4x64_epi64(b[k], 0x39) : _mm256_permute4x64_epi64(b[k], 0x93);
        for (int k = 0; k < V; ++k) {
            __m256i before;
            if (Desc)
                before = _mm256_blend_epi32(rot[k], k + 1 < V ? rot[k + 1] : _mm256_setzero_si256(),
                                            0xc0);
            else
                before =
                    _mm256_blend_epi32(rot[k], k > 0 ? rot[k - 1] : _mm256_setzero_si256(), 0x03);
            if (Desc) {
                p1[k] = _mm256_or_si256(_mm256_srli_epi64(b[k], 1), _mm256_slli_epi64(before, 63));
                p2[k] = _mm256_or_si256(_mm256_srli_epi64(b[k], 2), _mm256_slli_epi64(before, 62));
            } else {
                p1[k] = _mm256_or_si256(_mm256_slli_epi64(b[k], 1), _mm256_srli_epi64(before, 63));
                p2[k] = _mm256_or_si256(_mm256_slli_epi64(b[k], 2), _mm256_srli_epi64(before, 62));
            }
        }
        __m256i changed = _mm256_setzero_si256();
        for (int k = 0; k < V; ++k) {
            const __m256i none = _mm256_andnot_si256(_mm256_or_si256(p1[k], p2[k]), c3[k]);
            const __m256i one = _mm256_and_si256(c2[k], _mm256_xor_si256(p1[k], p2[k]));
            const __m256i two = _mm256_and_si256(c1[k], _mm256_and_si256(p1[k], p2[k]));
            const __m256i next =
                _mm256_or_si256(_mm256_or_si256(none, one), _mm256_or_si256(two, sd[k]));
            changed = _mm256_or_si256(changed, _mm256_xor_si256(next, b[k]));
            b[k] = next;
        }
        if (_mm256_testz_si256(changed, changed)) break;
    }
    // (p1 and p2 are those of the final b: the last step changed nothing)
    for (int k = 0; k < V; ++k) {
        const __m256i born = _mm256_andnot_si256(sd[k], b[k]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(births + 4 * k), born);
        _mm256_store_si256(reinterpret_cast<__m256i*>(fixups + 4 * k),
                           _mm256_and_si256(born, _mm256_or_si256(p1[k], p2[k])));
    }
    for (int k = V; k < VWORDS / 4; ++k) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(births + 4 * k), _mm256_setzero_si256());
        _mm256_store_si256(reinterpret_cast<__m256i*>(fixups + 4 * k), _mm256_setzero_si256());
    }
}
#endif

// Solves the births of the line, q from lo to hi, into births (and fixups:
// births right after a birth or a live seed), from the class masks m1, m2,
// m3. nv holds the seeds' values.
template <bool Desc> void solvebirths(int lo, int hi) {
    const int s1 = Desc ? hi + 1 : lo - 1, s2 = Desc ? hi + 2 : lo - 2;
#ifdef SWEEPWIDE
    const seedbits seed = {s1 >> 6, nv[s1] ? 1ull << (s1 & 63) : 0, s2 >> 6,
                           nv[s2] ? 1ull << (s2 & 63) : 0};
    // A column's bits end in word 7: two vectors do.
    if (((hi + 2) >> 6) < 8)
        solvewide<Desc, 2>(m1, m2, m3, seed);
    else
        solvewide<Desc, 3>(m1, m2, m3, seed);
#else
    std::uint64_t seed[VWORDS] = {};
    if (nv[s1]) seed[s1 >> 6] |= 1ull << (s1 & 63);
    if (nv[s2]) seed[s2 >> 6] |= 1ull << (s2 & 63);
    std::uint64_t carry = 0; // the previous word in visiting order, final
    for (int k = 0; k < WORDS; ++k) {
        const int w = Desc ? WORDS - 1 - k : k;
        std::uint64_t b = m3[w] | seed[w], p1, p2;
        for (;;) {
            if (Desc) {
                p1 = (b >> 1) | (carry << 63);
                p2 = (b >> 2) | (carry << 62);
            } else {
                p1 = (b << 1) | (carry >> 63);
                p2 = (b << 2) | (carry >> 62);
            }
            const std::uint64_t next =
                (m3[w] & ~p1 & ~p2) | (m2[w] & (p1 ^ p2)) | (m1[w] & p1 & p2) | seed[w];
            if (next == b) break;
            b = next;
        }
        births[w] = b & ~seed[w];
        fixups[w] = births[w] & (p1 | p2);
        carry = b;
    }
#endif
}

// Calls draw(i) for i from lo to hi in visiting order. Unrolled: the calls
// are independent, and eight to a loop step let them overlap (a generation
// draws about 7 % faster than one to a step).
template <bool Desc, class Draw> inline void drawvisits(int lo, int hi, Draw draw) {
    if (Desc) {
#pragma GCC unroll 8
        for (int i = hi; i >= lo; --i) draw(i);
    } else {
#pragma GCC unroll 8
        for (int i = lo; i <= hi; ++i) draw(i);
    }
}

// Draws the visits of column x or row y, positions lo to hi, from nv. (A
// column's not inlined: in a function of its own the draws have the
// registers to keep the clip and the addresses in. A row's is one copy.)
template <bool Desc> [[gnu::noinline]] void drawcolumn(int x, int lo, int hi) {
    drawline(x, lo, x, hi, [&](auto put) {
        drawvisits<Desc>(lo, hi, [&](int y) { put(x, y, nv[y + qoffset<Desc>]); });
    });
}
template <bool Desc> void drawrow(int y, int lo, int hi) {
    drawrowspan<Desc>(lo, hi, y, nv + lo + qoffset<Desc>);
}

// The visit of cell (x, y) straight from the grid, for the last cell of a
// line: col holds the columns x - 2 to x + 2 and row the rows y - 2 to y + 2,
// wrapped where outside.
inline void visitdirect(cell* const col[5], const int row[5], int x, int y) {
    unsigned check = 0, sum = 0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            if (i == 2 && j == 2) continue;
            const cell v = col[i][row[j]];
            check += nz(v);
            sum += v;
        }
    cell& own = col[2][row[2]];
    own = own != 0 ? 0 : (check == 3 ? third(sum) : 0);
    drawcell(x, y, own);
}

// Calls f(q) for every set bit of mask, in visiting order.
template <bool Desc, class F> inline void eachbit(const std::uint64_t* mask, F f) {
    for (int k = 0; k < WORDS; ++k) {
        const int w = Desc ? WORDS - 1 - k : k;
        std::uint64_t m = mask[w];
        while (m) {
            const int bit = Desc ? 63 - __builtin_clzll(m) : __builtin_ctzll(m);
            m &= ~(1ull << bit);
            f(64 * w + bit);
        }
    }
}

// The new values of the line, q from lo to hi, into nv: births take s0 / 3
// and the rest 0, except that a birth right after a live cell also adds the
// values before it. nv keeps the seeds.
template <bool Desc> void birthvalues(int lo, int hi) {
    const int s1 = Desc ? hi + 1 : lo - 1, s2 = Desc ? hi + 2 : lo - 2;
    const std::uint8_t keep1 = nv[s1], keep2 = nv[s2];
#ifdef SWEEPWIDE
    // 32 cells at a time: each byte picks its bit of the births' 32 bits.
    const __m256i bytesof = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2,
                                             2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bitof = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    for (int p = lo & ~31; p <= (hi | 31); p += 32) {
        const auto bits = static_cast<int>(births[p >> 6] >> (p & 63));
        __m256i m = _mm256_shuffle_epi8(_mm256_set1_epi32(bits), bytesof);
        m = _mm256_cmpeq_epi8(_mm256_and_si256(m, bitof), bitof);
        const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(v0 + p));
        _mm256_store_si256(reinterpret_cast<__m256i*>(nv + p), _mm256_and_si256(v, m));
    }
#else
    for (int p = lo & ~7; p <= (hi | 7); p += 8) {
        const unsigned bits = unsigned(births[p >> 6] >> (p & 63)) & 0xff;
        std::uint64_t v;
        std::memcpy(&v, v0 + p, 8);
        v &= bytemasks.of[bits];
        std::memcpy(nv + p, &v, 8);
    }
#endif
    nv[s1] = keep1;
    nv[s2] = keep2;
    eachbit<Desc>(fixups, [](int q) {
        const unsigned before = Desc ? nv[q + 1] + nv[q + 2] : nv[q - 1] + nv[q - 2];
        nv[q] = third(s0[q] + before);
    });
}

// Column x of sweep 1 (Desc: y from 479 down to 1) or sweep 3 (y from 1 up to 478).
template <bool Desc> void columnline(cell** pixel, int x) {
    constexpr int OFF = qoffset<Desc>;
    constexpr int ylo = Desc ? 2 : 1, yhi = Desc ? LASTY : LASTY - 2, ylast = Desc ? 1 : LASTY - 1;
    cell* const a = pixel[wrapcol(x - 2)];
    cell* const b = pixel[wrapcol(x - 1)];
    cell* const c = pixel[wrapcol(x + 1)];
    cell* const d = pixel[wrapcol(x + 2)];
    cell* own = pixel[x];
    // The four columns beside, rows ylo - 2 to yhi + 2 (wrapped where outside).
    const int rlo = ylo - 2, rhi = yhi + 2;
    const int inlo = rlo < 0 ? 0 : rlo, inhi = rhi > LASTY ? LASTY : rhi;
#ifdef SWEEPWIDE
    chunks<32>(inlo, inhi, [&](int r) {
        const __m256i va = loadbytes32(a + r), vb = loadbytes32(b + r), vc = loadbytes32(c + r),
                      vd = loadbytes32(d + r);
        storebytes32(hc + r + OFF, livecount4(va, vb, vc, vd));
        storesums(hs + r + OFF, sums4(va, vb, vc, vd));
    });
#elif defined(SWEEPSIMD)
    chunks<16>(inlo, inhi, [&](int r) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i va = loadbytes(a + r), vb = loadbytes(b + r), vc = loadbytes(c + r),
                      vd = loadbytes(d + r);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(hc + r + OFF),
                         _mm_add_epi8(_mm_add_epi8(nonzero(va), nonzero(vb)),
                                      _mm_add_epi8(nonzero(vc), nonzero(vd))));
        const __m128i lo =
            _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero)),
                          _mm_add_epi16(_mm_unpacklo_epi8(vc, zero), _mm_unpacklo_epi8(vd, zero)));
        const __m128i hi =
            _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero)),
                          _mm_add_epi16(_mm_unpackhi_epi8(vc, zero), _mm_unpackhi_epi8(vd, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(hs + r + OFF), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(hs + r + OFF + 8), hi);
    });
#else
    for (int r = inlo; r <= inhi; ++r) {
        hc[r + OFF] = static_cast<std::uint8_t>(nz(a[r]) + nz(b[r]) + nz(c[r]) + nz(d[r]));
        hs[r + OFF] = static_cast<std::uint16_t>(a[r] + b[r] + c[r] + d[r]);
    }
#endif
    for (int r : {rlo, rlo + 1, rhi - 1, rhi}) {
        if (r >= inlo && r <= inhi) continue; // only the rows the wrap maps
        const int m = wraprow(r);
        hc[r + OFF] = static_cast<std::uint8_t>(nz(a[m]) + nz(b[m]) + nz(c[m]) + nz(d[m]));
        hs[r + OFF] = static_cast<std::uint16_t>(a[m] + b[m] + c[m] + d[m]);
    }
    const int u1 = Desc ? -1 : 1, u2 = Desc ? -2 : 2; // not yet visited
    const std::uint8_t* h = hc + OFF;
    const std::uint16_t* hsum = hs + OFF;
#ifdef SWEEPWIDE
    // The counts, sums and thirds, and the class masks straight from
    // compares. (own is read at y + u1 and y + u2, both within rows 0 to 479)
    for (int w = 0; w < VWORDS; ++w) m1[w] = m2[w] = m3[w] = 0;
    chunks<32>(ylo, yhi, [&](int y) {
        const __m256i zero = _mm256_setzero_si256();
        __m256i cnt =
            _mm256_add_epi8(_mm256_add_epi8(loadbytes32(h + y - 2), loadbytes32(h + y - 1)),
                            _mm256_add_epi8(loadbytes32(h + y), loadbytes32(h + y + 1)));
        cnt = _mm256_add_epi8(cnt, loadbytes32(h + y + 2));
        cnt = _mm256_add_epi8(cnt, _mm256_set1_epi8(2));
        cnt = _mm256_add_epi8(cnt,
                              _mm256_add_epi8(_mm256_cmpeq_epi8(loadbytes32(own + y + u1), zero),
                                              _mm256_cmpeq_epi8(loadbytes32(own + y + u2), zero)));
        putclasses(y + OFF, cnt, _mm256_cmpeq_epi8(loadbytes32(own + y), zero));
        __m256i sums[2];
        for (int k = 0; k < 2; ++k) {
            const int o = 16 * k;
            const __m256i sum = _mm256_add_epi16(
                _mm256_add_epi16(loadwords16(hsum + y - 2 + o), loadwords16(hsum + y - 1 + o)),
                _mm256_add_epi16(loadwords16(hsum + y + o), loadwords16(hsum + y + 1 + o)));
            sums[k] = _mm256_add_epi16(
                sum, _mm256_add_epi16(
                         loadwords16(hsum + y + 2 + o),
                         _mm256_add_epi16(widen16(own + y + u1 + o), widen16(own + y + u2 + o))));
        }
        putsums(y + OFF, sums[0], sums[1]);
    });
#elif defined(SWEEPSIMD)
    // (own is read at y + u1 and y + u2, both within rows 0 to 479)
    chunks<16>(ylo, yhi, [&](int y) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i thirdmul = _mm_set1_epi16(static_cast<short>(43691));
        const int q = y + OFF;
        const __m128i o1 = loadbytes(own + y + u1), o2 = loadbytes(own + y + u2);
        __m128i cnt = _mm_add_epi8(_mm_add_epi8(loadbytes(h + y - 2), loadbytes(h + y - 1)),
                                   _mm_add_epi8(loadbytes(h + y), loadbytes(h + y + 1)));
        cnt = _mm_add_epi8(
            cnt, _mm_add_epi8(loadbytes(h + y + 2), _mm_add_epi8(nonzero(o1), nonzero(o2))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(c0 + q), cnt);
        __m128i thirds[2];
        for (int half = 0; half < 2; ++half) {
            const int k = 8 * half;
            const __m128i w1 = half ? _mm_unpackhi_epi8(o1, zero) : _mm_unpacklo_epi8(o1, zero);
            const __m128i w2 = half ? _mm_unpackhi_epi8(o2, zero) : _mm_unpacklo_epi8(o2, zero);
            __m128i sum = _mm_add_epi16(
                _mm_add_epi16(loadwords(hsum + y - 2 + k), loadwords(hsum + y - 1 + k)),
                _mm_add_epi16(loadwords(hsum + y + k), loadwords(hsum + y + 1 + k)));
            sum = _mm_add_epi16(sum,
                                _mm_add_epi16(loadwords(hsum + y + 2 + k), _mm_add_epi16(w1, w2)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(s0 + q + k), sum);
            thirds[half] = _mm_srli_epi16(_mm_mulhi_epu16(sum, thirdmul), 1); // as third16
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v0 + q),
                         _mm_packus_epi16(thirds[0], thirds[1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(live + q), nonzero(loadbytes(own + y)));
    });
#else
    for (int y = ylo; y <= yhi; ++y) {
        const int q = y + OFF;
        c0[q] = static_cast<std::uint8_t>(h[y - 2] + h[y - 1] + h[y] + h[y + 1] + h[y + 2] +
                                          nz(own[y + u1]) + nz(own[y + u2]));
        const unsigned s = hsum[y - 2] + hsum[y - 1] + hsum[y] + hsum[y + 1] + hsum[y + 2] +
                           own[y + u1] + own[y + u2];
        s0[q] = static_cast<std::uint16_t>(s);
        v0[q] = third16(static_cast<std::uint16_t>(s));
        live[q] = nz(own[y]);
    }
#endif
    // Seeds: rows 480 and 481 are rows 2 and 3; rows 0 and -1 are rows 0 and 477.
    const int qlo = ylo + OFF, qhi = yhi + OFF;
    const int s1 = Desc ? qhi + 1 : qlo - 1, s2 = Desc ? qhi + 2 : qlo - 2;
    nv[s1] = own[wraprow(s1 - OFF)];
    nv[s2] = own[wraprow(s2 - OFF)];
#ifndef SWEEPWIDE
    classmasks(qlo, qhi);
#endif
    solvebirths<Desc>(qlo, qhi);
    birthvalues<Desc>(qlo, qhi);

    std::memcpy(own + ylo, nv + qlo, static_cast<std::size_t>(yhi - ylo + 1));
    // Every visit drawn, in visiting order.
    drawcolumn<Desc>(x, ylo, yhi);
    cell* const cols[5] = {a, b, own, c, d};
    constexpr int rows[5] = {wraprow(ylast - 2), wraprow(ylast - 1), ylast, wraprow(ylast + 1),
                             wraprow(ylast + 2)};
    visitdirect(cols, rows, x, ylast);
}

#ifdef SWEEPSIMD
// A row block's lanes: one byte per row of the block in a vector (lanes), or
// one 16-bit value per row in two (wordlanes, in the order byte unpacking
// gives: with SSE2 rows 0 to 7, then 8 to 15; with AVX2 rows 0 to 7 and 16 to
// 23, then 8 to 15 and 24 to 31, as each 128-bit half unpacks by itself).
#ifdef SWEEPWIDE
using lanes = __m256i;
inline lanes lanes0() {
    return _mm256_setzero_si256();
}
inline lanes loadlanes(const std::uint8_t* at) {
    return loadbytes32(at);
}
inline lanes add8(lanes a, lanes b) {
    return _mm256_add_epi8(a, b);
}
inline lanes sub8(lanes a, lanes b) {
    return _mm256_sub_epi8(a, b);
}
inline lanes nonzerolanes(lanes v) {
    return _mm256_andnot_si256(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()), _mm256_set1_epi8(1));
}
using wordlanes = sums32; // (pairsum makes them)
inline wordlanes add16(wordlanes a, wordlanes b) {
    return {_mm256_add_epi16(a.lo, b.lo), _mm256_add_epi16(a.hi, b.hi)};
}
inline wordlanes sub16(wordlanes a, wordlanes b) {
    return {_mm256_sub_epi16(a.lo, b.lo), _mm256_sub_epi16(a.hi, b.hi)};
}
// Stores count | live << 7, where live is 1 or 0 per lane (a 16-bit shift
// moves each byte's bit 0 to its bit 7, the bytes' other bits being 0).
inline void storelanes(std::uint8_t* at, lanes count, lanes live) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                       _mm256_or_si256(count, _mm256_slli_epi16(live, 7)));
}
inline void storewordlanes(std::uint16_t* at, wordlanes v) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), v.lo);
    _mm256_store_si256(reinterpret_cast<__m256i*>(at + 16), v.hi);
}
#else
using lanes = __m128i;
inline lanes lanes0() {
    return _mm_setzero_si128();
}
inline lanes loadlanes(const std::uint8_t* at) {
    return loadbytes(at);
}
inline lanes add8(lanes a, lanes b) {
    return _mm_add_epi8(a, b);
}
inline lanes sub8(lanes a, lanes b) {
    return _mm_sub_epi8(a, b);
}
inline lanes nonzerolanes(lanes v) {
    return nonzero(v);
}
struct wordlanes {
    __m128i lo, hi;
};
inline wordlanes widen(lanes v) {
    return {_mm_unpacklo_epi8(v, _mm_setzero_si128()), _mm_unpackhi_epi8(v, _mm_setzero_si128())};
}
inline wordlanes pairsum(lanes a, lanes b) {
    const wordlanes wa = widen(a), wb = widen(b);
    return {_mm_add_epi16(wa.lo, wb.lo), _mm_add_epi16(wa.hi, wb.hi)};
}
inline wordlanes add16(wordlanes a, wordlanes b) {
    return {_mm_add_epi16(a.lo, b.lo), _mm_add_epi16(a.hi, b.hi)};
}
inline wordlanes sub16(wordlanes a, wordlanes b) {
    return {_mm_sub_epi16(a.lo, b.lo), _mm_sub_epi16(a.hi, b.hi)};
}
inline void storelanes(std::uint8_t* at, lanes count, lanes live) {
    _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_or_si128(count, _mm_slli_epi16(live, 7)));
}
inline void storewordlanes(std::uint16_t* at, wordlanes v) {
    _mm_store_si128(reinterpret_cast<__m128i*>(at), v.lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(at + 8), v.hi);
}
#endif
#endif

#ifdef SWEEPSIMD
// Interleaving the bytes or the 16-bit values of two vectors' low or high
// halves (256-bit vectors: of each 128-bit half by itself).
inline __m128i unpacklo8(__m128i a, __m128i b) {
    return _mm_unpacklo_epi8(a, b);
}
inline __m128i unpackhi8(__m128i a, __m128i b) {
    return _mm_unpackhi_epi8(a, b);
}
inline __m128i unpacklo16(__m128i a, __m128i b) {
    return _mm_unpacklo_epi16(a, b);
}
inline __m128i unpackhi16(__m128i a, __m128i b) {
    return _mm_unpackhi_epi16(a, b);
}
#ifdef SWEEPWIDE
inline __m256i unpacklo8(__m256i a, __m256i b) {
    return _mm256_unpacklo_epi8(a, b);
}
inline __m256i unpackhi8(__m256i a, __m256i b) {
    return _mm256_unpackhi_epi8(a, b);
}
inline __m256i unpacklo16(__m256i a, __m256i b) {
    return _mm256_unpacklo_epi16(a, b);
}
inline __m256i unpackhi16(__m256i a, __m256i b) {
    return _mm256_unpackhi_epi16(a, b);
}
#endif
// Transposes 16 x 16 bytes (byte l of r[k] becomes byte k of r[l]) in four
// rounds of interleaving; in each 128-bit half by itself.
template <class V> void transposebytes(V (&r)[16]) {
    for (int round = 0; round < 4; ++round) {
        V t[16];
        for (int k = 0; k < 8; ++k) {
            t[2 * k] = unpacklo8(r[k], r[k + 8]);
            t[2 * k + 1] = unpackhi8(r[k], r[k + 8]);
        }
        for (int k = 0; k < 16; ++k) r[k] = t[k];
    }
}
// The same for 8 x 8 16-bit values, in three rounds.
template <class V> void transposewords(V (&w)[8]) {
    for (int round = 0; round < 3; ++round) {
        V t[8];
        for (int k = 0; k < 4; ++k) {
            t[2 * k] = unpacklo16(w[k], w[k + 4]);
            t[2 * k + 1] = unpackhi16(w[k], w[k + 4]);
        }
        for (int k = 0; k < 8; ++k) w[k] = t[k];
    }
}
#endif

#ifdef SWEEPWIDE
// Puts x0 to x0 + 15 of the block's static counts and sums, given per x in
// clxgroup and slgroup, into row order: rowclx and rowsl. The interleaving
// works within 128-bit halves, so each 256-bit step transposes two blocks:
// lanes 0 to 15 and 16 to 31 of the counts, two groups of 8 of the sums.
void transposegroup(int x0) {
    auto storehalves = [](void* low, void* high, __m256i v) {
        _mm_storeu_si128(static_cast<__m128i*>(low), _mm256_castsi256_si128(v));
        _mm_storeu_si128(static_cast<__m128i*>(high), _mm256_extracti128_si256(v, 1));
    };
    __m256i r[16];
    for (int k = 0; k < 16; ++k)
        r[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(clxgroup[k]));
    transposebytes(r);
    for (int l = 0; l < 16; ++l) storehalves(rowclx[l] + x0, rowclx[16 + l] + x0, r[l]);
    for (int x = 0; x < 16; x += 8) {
        for (int h = 0; h < BLOCK; h += 16) { // lanes h to h + 15
            __m256i w[8];
            for (int k = 0; k < 8; ++k)
                w[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(&slgroup[x + k][h]));
            transposewords(w);
            // (wordlanes order: lanes 0 to 7 are rows 0 to 7, 8 to 15 rows 16
            // to 23, 16 to 23 rows 8 to 15, 24 to 31 rows 24 to 31)
            const int low = h == 0 ? 0 : 8, high = h == 0 ? 16 : 24;
            for (int l = 0; l < 8; ++l)
                storehalves(rowsl[low + l] + x0 + x, rowsl[high + l] + x0 + x, w[l]);
        }
    }
}
#elif defined(SWEEPSIMD)
// Puts x0 to x0 + 15 of the block's static counts and sums, given per x in
// clxgroup and slgroup, into row order: rowclx and rowsl.
void transposegroup(int x0) {
    for (int h = 0; h < BLOCK; h += 16) { // lanes h to h + 15
        __m128i r[16];
        for (int k = 0; k < 16; ++k)
            r[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(&clxgroup[k][h]));
        transposebytes(r);
        for (int l = 0; l < 16; ++l)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(rowclx[h + l] + x0), r[l]);
    }
    for (int x = 0; x < 16; x += 8) {
        for (int h = 0; h < BLOCK; h += 8) { // lanes h to h + 7
            __m128i w[8];
            for (int k = 0; k < 8; ++k)
                w[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(&slgroup[x + k][h]));
            transposewords(w);
            for (int l = 0; l < 8; ++l)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(rowsl[h + l] + x0 + x), w[l]);
        }
    }
}
#endif

// Reads rows base to base + n - 1 (lanes) of every column for a row block:
// the unvisited side's two rows and the row itself.
template <bool Desc> void readblock(cell** pixel, int base, int n) {
    const int d1 = Desc ? -1 : 1, d2 = Desc ? -2 : 2;
    const int lowest = base + (Desc ? d2 : 0), highest = base + BLOCK - 1 + (Desc ? 0 : d2);
    const bool contiguous = n == BLOCK && lowest >= 0 && highest <= LASTY;
#ifdef SWEEPSIMD
    // One pass over the columns, all lanes at once. Each column gives the
    // count and sum of the unvisited side's two rows and its own cells; the
    // five-wide windows along x are running sums (add the column that enters,
    // subtract the one that leaves: exact, since bytes and 16-bit lanes wrap
    // and every window's true value fits), with the last columns kept in a
    // ring of eight.
    lanes ringc[8], ringo[8], ringz[8]; // ringz: own cells live (1) or not
    wordlanes rings[8];
    lanes wc = lanes0();
    wordlanes ws = {lanes0(), lanes0()};
    // Extended column j (column j - 2) into ring entry R = j & 7, and into
    // the windows.
    auto enter = [&]<int R>(int j) {
        const cell* col = pixel[wrapcol(j - 2)];
        lanes l1, l2, ov;
        if (contiguous) {
            l1 = loadlanes(col + base + d1);
            l2 = loadlanes(col + base + d2);
            ov = loadlanes(col + base);
        } else {
            alignas(32) std::uint8_t t1[BLOCK], t2[BLOCK], to[BLOCK];
            for (int l = 0; l < BLOCK; ++l) {
                const bool in = l < n;
                t1[l] = in ? col[wraprow(base + l + d1)] : 0;
                t2[l] = in ? col[wraprow(base + l + d2)] : 0;
                to[l] = in ? col[base + l] : 0;
            }
            l1 = loadlanes(t1);
            l2 = loadlanes(t2);
            ov = loadlanes(to);
        }
        ringc[R] = add8(nonzerolanes(l1), nonzerolanes(l2));
        rings[R] = pairsum(l1, l2);
        ringo[R] = ov;
        ringz[R] = nonzerolanes(ov);
        wc = add8(wc, ringc[R]);
        ws = add16(ws, rings[R]);
    };
    // Column x: its window is columns x - 2 to x + 2, extended columns x to
    // x + 4, the last of them entering at ring entry R.
    auto column = [&]<int R>(int x) {
        enter.template operator()<R>(x + 4);
        // The own row's two unvisited cells: x - 2 and x - 1, or x + 1 and x + 2.
        constexpr int a = (Desc ? R - 4 : R - 1) & 7, b = (Desc ? R - 3 : R) & 7;
        storelanes(clxgroup[x & 15], add8(wc, add8(ringz[a], ringz[b])), ringz[(R - 2) & 7]);
        storewordlanes(slgroup[x & 15], add16(ws, pairsum(ringo[a], ringo[b])));
        wc = sub8(wc, ringc[(R - 4) & 7]);
        ws = sub16(ws, rings[(R - 4) & 7]);
    };
    enter.template operator()<0>(0);
    enter.template operator()<1>(1);
    enter.template operator()<2>(2);
    enter.template operator()<3>(3);
    // 16 columns at a time, unrolled so that every ring entry is a fixed
    // place (x 0 of the first group is never read).
    for (int x0 = 0; x0 < GRIDWIDTH; x0 += 16) {
        [&]<int... K>(std::integer_sequence<int, K...>) {
            (column.template operator()<(K + 4) & 7>(x0 + K), ...);
        }
        (std::make_integer_sequence<int, 16>{});
        transposegroup(x0);
    }
#else
    std::uint8_t before[BLOCK] = {}; // the own cells of the column before
    for (int i = 0; i < XCOLS; ++i) {
        const cell* col = pixel[wrapcol(i - 2)];
        std::uint8_t l1[BLOCK], l2[BLOCK], ov[BLOCK];
        if (contiguous) {
            std::memcpy(l1, col + base + d1, BLOCK);
            std::memcpy(l2, col + base + d2, BLOCK);
            std::memcpy(ov, col + base, BLOCK);
        } else {
            for (int l = 0; l < BLOCK; ++l) {
                const bool in = l < n;
                l1[l] = in ? col[wraprow(base + l + d1)] : 0;
                l2[l] = in ? col[wraprow(base + l + d2)] : 0;
                ov[l] = in ? col[base + l] : 0;
            }
        }
        for (int l = 0; l < BLOCK; ++l) {
            blc[i][l] = static_cast<std::uint8_t>(nz(l1[l]) + nz(l2[l]));
            bls[i][l] = static_cast<std::uint16_t>(l1[l] + l2[l]);
            blive[i][l] = nz(ov[l]);
            if (i > 0) {
                bpc[i - 1][l] = static_cast<std::uint8_t>(nz(before[l]) + nz(ov[l]));
                bps[i - 1][l] = static_cast<std::uint16_t>(before[l] + ov[l]);
            }
            before[l] = ov[l];
        }
    }
    // The own row's two unvisited cells: x - 2 and x - 1, or x + 1 and x + 2.
    const int pair = Desc ? -2 : 1;
    for (int x = 1; x < GRIDWIDTH; ++x) {
        const int i = x + 2;
        for (int l = 0; l < BLOCK; ++l) {
            const unsigned count = blc[i - 2][l] + blc[i - 1][l] + blc[i][l] + blc[i + 1][l] +
                                   blc[i + 2][l] + bpc[i + pair][l];
            bclx[x][l] = static_cast<std::uint8_t>(count | (blive[i][l] << 7));
            bsl[x][l] =
                static_cast<std::uint16_t>(bls[i - 2][l] + bls[i - 1][l] + bls[i][l] +
                                           bls[i + 1][l] + bls[i + 2][l] + bps[i + pair][l]);
        }
    }
#endif
    // One row of the block after another.
#ifndef SWEEPSIMD
    for (int x = 0; x < GRIDWIDTH; ++x)
        for (int l = 0; l < BLOCK; ++l) {
            rowclx[l][x] = bclx[x][l];
            rowsl[l][x] = bsl[x][l];
        }
#endif
}

// Boxes a row whose value at x (from lo - 2 to hi + 2) is v[x], for x from
// lo to hi. (In the same chunks as the row sweep's pass that reads the box,
// so that each of its loads finds one store of the same place and size to
// take its bytes from, even before that store reaches the cache.)
void boxrow(const std::uint8_t* v, rowbox* box, int lo, int hi) {
#ifdef SWEEPWIDE
    chunks<32>(lo, hi, [&](int x) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i a = loadbytes32(v + x - 2), b = loadbytes32(v + x - 1),
                      c = loadbytes32(v + x), d = loadbytes32(v + x + 1),
                      e = loadbytes32(v + x + 2);
        // (e live: 1 more, less 1 where it is 0)
        const __m256i live5 = _mm256_add_epi8(livecount4(a, b, c, d), _mm256_set1_epi8(1));
        storebytes32(box->count + x, _mm256_add_epi8(live5, _mm256_cmpeq_epi8(e, zero)));
        sums32 sum = sums4(a, b, c, d);
        sum.lo = _mm256_add_epi16(sum.lo, _mm256_unpacklo_epi8(e, zero));
        sum.hi = _mm256_add_epi16(sum.hi, _mm256_unpackhi_epi8(e, zero));
        storesums(box->sum + x, sum);
    });
#elif defined(SWEEPSIMD)
    // Written out in 128-bit steps: not every compiler vectorises the loop
    // below (Clang, for WebAssembly, leaves it scalar).
    chunks<16>(lo, hi, [&](int x) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i a = loadbytes(v + x - 2), b = loadbytes(v + x - 1), c = loadbytes(v + x),
                      d = loadbytes(v + x + 1), e = loadbytes(v + x + 2);
        // 5 less the zeros (a compare gives -1 for each)
        const __m128i zeros = _mm_add_epi8(
            _mm_add_epi8(_mm_add_epi8(_mm_cmpeq_epi8(a, zero), _mm_cmpeq_epi8(b, zero)),
                         _mm_add_epi8(_mm_cmpeq_epi8(c, zero), _mm_cmpeq_epi8(d, zero))),
            _mm_cmpeq_epi8(e, zero));
        storebytes(box->count + x, _mm_add_epi8(zeros, _mm_set1_epi8(5)));
        // the sums as 16-bit values, lanes 0 to 7 and 8 to 15
        const __m128i lo = _mm_add_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                          _mm_add_epi16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero))),
            _mm_unpacklo_epi8(e, zero));
        const __m128i hi = _mm_add_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)),
                          _mm_add_epi16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero))),
            _mm_unpackhi_epi8(e, zero));
        storewords(box->sum + x, lo);
        storewords(box->sum + x + 8, hi);
    });
#else
    for (int x = lo; x <= hi; ++x) {
        box->count[x] = static_cast<std::uint8_t>(nz(v[x - 2]) + nz(v[x - 1]) + nz(v[x]) +
                                                  nz(v[x + 1]) + nz(v[x + 2]));
        box->sum[x] = static_cast<std::uint16_t>(v[x - 2] + v[x - 1] + v[x] + v[x + 1] + v[x + 2]);
    }
#endif
}

// Boxes row r as the grid holds it, straight from the grid.
void boxgridrow(cell** pixel, int r, rowbox* box) {
    for (int x = 1; x < GRIDWIDTH; ++x) {
        unsigned count = 0, sum = 0;
        for (int c = x - 2; c <= x + 2; ++c) {
            const cell v = pixel[wrapcol(c)][r];
            count += nz(v);
            sum += v;
        }
        box->count[x] = static_cast<std::uint8_t>(count);
        box->sum[x] = static_cast<std::uint16_t>(sum);
    }
}

// Row lane l of the block (row y) in sweep 2 (Desc: x from 639 down to 1) or
// sweep 4 (x from 1 up to 638). up1, up2: the rows visited one and two
// before; on return up2 holds this row.
template <bool Desc> void rowline(cell** pixel, int y, int l, const rowbox* up1, rowbox* up2) {
    constexpr int OFF = qoffset<Desc>;
    const int xlo = Desc ? 2 : 1, xhi = Desc ? LASTX : LASTX - 2, xlast = Desc ? 1 : LASTX - 1;
    const int qlo = xlo + OFF, qhi = xhi + OFF;
    const std::uint8_t* clx = rowclx[l];
    const std::uint16_t* sl = rowsl[l];
#ifdef SWEEPWIDE
    // As in a column: counts, sums, thirds and the class masks in one pass.
    for (int w = 0; w < VWORDS; ++w) m1[w] = m2[w] = m3[w] = 0;
    chunks<32>(xlo, xhi, [&](int x) {
        const int q = x + OFF;
        const __m256i cx = loadbytes32(clx + x); // count | liveness << 7
        const __m256i cnt = _mm256_add_epi8(
            _mm256_and_si256(cx, _mm256_set1_epi8(0x7f)),
            _mm256_add_epi8(loadbytes32(up1->count + x), loadbytes32(up2->count + x)));
        putclasses(q, cnt, _mm256_cmpgt_epi8(cx, _mm256_set1_epi8(-1))); // dead: bit 7 clear
        __m256i sums[2];
        for (int k = 0; k < 2; ++k) {
            const int o = 16 * k;
            sums[k] = _mm256_add_epi16(
                loadwords16(sl + x + o),
                _mm256_add_epi16(loadwords16(up1->sum + x + o), loadwords16(up2->sum + x + o)));
        }
        putsums(q, sums[0], sums[1]);
    });
#elif defined(SWEEPSIMD)
    // The loop below in 128-bit steps (for compilers that leave it scalar).
    chunks<16>(xlo, xhi, [&](int x) {
        const int q = x + OFF;
        const __m128i cx = loadbytes(clx + x); // count | liveness << 7
        storebytes(c0 + q, _mm_add_epi8(
                               _mm_and_si128(cx, _mm_set1_epi8(0x7f)),
                               _mm_add_epi8(loadbytes(up1->count + x), loadbytes(up2->count + x))));
        storebytes(live + q, _mm_and_si128(_mm_srli_epi16(cx, 7), _mm_set1_epi8(1)));
        const __m128i thirdmul = _mm_set1_epi16(static_cast<short>(43691));
        __m128i thirds[2];
        for (int k = 0; k < 2; ++k) {
            const int o = 8 * k;
            const __m128i sum =
                _mm_add_epi16(loadwords(sl + x + o), _mm_add_epi16(loadwords(up1->sum + x + o),
                                                                   loadwords(up2->sum + x + o)));
            storewords(s0 + q + o, sum);
            thirds[k] = _mm_srli_epi16(_mm_mulhi_epu16(sum, thirdmul), 1); // as third16
        }
        storebytes(v0 + q, _mm_packus_epi16(thirds[0], thirds[1]));
    });
    classmasks(qlo, qhi);
#else
    for (int x = xlo; x <= xhi; ++x) {
        c0[x + OFF] = static_cast<std::uint8_t>((clx[x] & 0x7f) + up1->count[x] + up2->count[x]);
        live[x + OFF] = static_cast<std::uint8_t>(clx[x] >> 7);
        const auto sum = static_cast<std::uint16_t>(sl[x] + up1->sum[x] + up2->sum[x]);
        s0[x + OFF] = sum;
        v0[x + OFF] = third16(sum);
    }
    classmasks(qlo, qhi);
#endif
    const int s1 = Desc ? qhi + 1 : qlo - 1, s2 = Desc ? qhi + 2 : qlo - 2;
    nv[s1] = pixel[wrapcol(s1 - OFF)][y];
    nv[s2] = pixel[wrapcol(s2 - OFF)][y];
    solvebirths<Desc>(qlo, qhi);
    birthvalues<Desc>(qlo, qhi);
    // The row's new values go into the grid's columns with the rest of the
    // block (writeblock, from blockrows, below): no visit of the block reads
    // them from the grid but the row's last, whose cells go in now.
    const int near[5] = {wrapcol(xlast - 2), wrapcol(xlast - 1), xlast, wrapcol(xlast + 1),
                         wrapcol(xlast + 2)};
    for (int x : near)
        if (x >= xlo && x <= xhi) pixel[x][y] = nv[x + OFF];
    drawrow<Desc>(y, xlo, xhi);
    cell* const cols[5] = {pixel[near[0]], pixel[near[1]], pixel[near[2]], pixel[near[3]],
                           pixel[near[4]]};
    const int rows[5] = {wraprow(y - 2), wraprow(y - 1), y, wraprow(y + 1), wraprow(y + 2)};
    visitdirect(cols, rows, xlast, y);

    // This row as the rows after it see it, boxed where they read it (x from
    // xlo to xhi): nv completed with the cells outside the bulk, and the
    // wrap's columns that those boxes reach (640 and 641, or -1).
    std::uint8_t* v = nv + OFF;
    v[xlast] = pixel[xlast][y];
    v[0] = pixel[0][y];
    if (Desc) {
        v[GRIDWIDTH] = v[2];
        v[GRIDWIDTH + 1] = v[3];
    } else {
        v[LASTX] = pixel[LASTX][y];
        v[-1] = v[LASTX - 2];
    }
    std::memcpy(blockrows[l], v, GRIDWIDTH); // the whole new row, for writeblock
    boxrow(v, up2, xlo, xhi);
}

// Writes the new rows of a block, lanes 0 to n - 1 (rows base to base + n -
// 1), into the grid's columns: a whole block with transposes, 16 columns at
// a time (a column's bytes of the block are then one store), else cell by
// cell.
void writeblock(cell** pixel, int base, int n) {
#ifdef SWEEPSIMD
    if (n == BLOCK) {
        for (int x0 = 0; x0 < GRIDWIDTH; x0 += 16) {
#ifdef SWEEPWIDE
            // rows 0 to 15 in the low halves, 16 to 31 in the high ones
            __m256i r[16];
            for (int k = 0; k < 16; ++k)
                r[k] = _mm256_setr_m128i(loadbytes(blockrows[k] + x0),
                                         loadbytes(blockrows[16 + k] + x0));
            transposebytes(r);
            for (int l = 0; l < 16; ++l) storebytes32(pixel[x0 + l] + base, r[l]);
#else
            __m128i r[16];
            for (int k = 0; k < 16; ++k) r[k] = loadbytes(blockrows[k] + x0);
            transposebytes(r);
            for (int l = 0; l < 16; ++l) storebytes(pixel[x0 + l] + base, r[l]);
#endif
        }
        return;
    }
#endif
    for (int x = 0; x < GRIDWIDTH; ++x)
        for (int l = 0; l < n; ++l) pixel[x][base + l] = blockrows[l][x];
}

template <bool Desc> void rowsweep(cell** pixel) {
    const int first = Desc ? LASTY : 1, last = Desc ? 1 : LASTY - 1;
    rowbox* up1 = &boxa;
    rowbox* up2 = &boxb;
    boxgridrow(pixel, wraprow(Desc ? first + 1 : first - 1), up1);
    boxgridrow(pixel, wraprow(Desc ? first + 2 : first - 2), up2);
    for (int y0 = first; Desc ? y0 >= last : y0 <= last; y0 += Desc ? -BLOCK : BLOCK) {
        // The block: BLOCK rows from y0 in visiting order, fewer at the end.
        const int n = Desc ? (y0 - last + 1 < BLOCK ? y0 - last + 1 : BLOCK)
                           : (last - y0 + 1 < BLOCK ? last - y0 + 1 : BLOCK);
        const int base = Desc ? y0 - n + 1 : y0;
        readblock<Desc>(pixel, base, n);
        for (int k = 0; k < n; ++k) {
            const int l = Desc ? n - 1 - k : k;
            rowline<Desc>(pixel, base + l, l, up1, up2);
            rowbox* t = up1; // the row just swept is now the one before
            up1 = up2;
            up2 = t;
        }
        writeblock(pixel, base, n);
    }
}

} // namespace

void sweep(cell** pixel, int n) {
    switch (n) {
    case 1:
        for (int x = LASTX; x > 0; x--) columnline<true>(pixel, x);
        break;
    case 2:
        rowsweep<true>(pixel);
        break;
    case 3:
        for (int x = 1; x < LASTX; x++) columnline<false>(pixel, x);
        break;
    case 4:
        rowsweep<false>(pixel);
        break;
    default:
        break;
    }
}

} // namespace SWEEPKERNEL
