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
//     their new values: 0, unless they were just born.
// The first two groups give a count c0 and a sum s0 for the whole line at
// once (vector loops). A live cell dies; a dead cell is born exactly when
// c0 + (births at p-1 and p-2) is 3. That dependency along the line is solved
// with 64-bit masks: with b the births, m1/m2/m3 the dead cells whose c0 is
// 1/2/3, and P1, P2 the births one and two places earlier,
//   b = m3 & ~P1 & ~P2 | m2 & (P1 ^ P2) | m1 & P1 & P2,
// iterated per word to its fixed point (unique, since each bit only depends
// on earlier ones). A birth takes s0 / 3, except a birth right after a birth,
// which also adds the new values before it: those few are fixed up one by
// one, in visiting order.
//
// The first two and the last two visits of a line have neighbours that wrap
// into the same line at the far end; they are done with updatecell().
//
// Scratch: a few arrays of counts, sums, liveness and the new values of the
// line being swept, in static storage; nothing is allocated while running.
#include "automaton/sweepkernel.h"

#include "automaton/sweeps.h"
#include "graphics/draw.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(SWEEPNOSIMD)
#include <immintrin.h>
#define SWEEPSIMD 1
#endif

namespace SWEEPKERNEL {

namespace {

constexpr int LINE = 656; // room for 640 positions and a little slack
constexpr int WORDS = 10; // 640 bits

alignas(64) std::uint8_t hc[LINE];   // count of live cells across the 4 lines beside, per position
alignas(64) std::uint16_t hs[LINE];  // sum of those cells
alignas(64) std::uint8_t c0[LINE];   // count over the static 22 neighbours
alignas(64) std::uint16_t s0[LINE];  // sum over them
alignas(64) std::uint8_t v0[LINE];   // s0 / 3
alignas(64) std::uint8_t live[LINE]; // 1 where the line's cell is live before the line is swept
alignas(64) std::uint8_t newv[LINE]; // the line's new values
std::uint64_t births[WORDS];
std::uint64_t fixups[WORDS];

inline std::uint8_t nz(std::uint8_t v) {
    return v != 0;
}
inline std::uint8_t third(unsigned s) {
    return static_cast<std::uint8_t>((s * 43691u) >> 17);
}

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

// The dead cells of the line whose static count is 1, 2 and 3, as masks.
void classmasks(int lo, int hi, std::uint64_t* m1, std::uint64_t* m2, std::uint64_t* m3) {
    for (int w = 0; w < WORDS; ++w) {
        const std::uint64_t range = rangebits(w, lo, hi);
        std::uint64_t a = 0, b = 0, c = 0;
        if (range != 0) {
#ifdef SWEEPSIMD
            for (int k = 0; k < 4; ++k) {
                const int p = 64 * w + 16 * k;
                const __m128i cnt = _mm_load_si128(reinterpret_cast<const __m128i*>(c0 + p));
                const __m128i lv = _mm_load_si128(reinterpret_cast<const __m128i*>(live + p));
                // dead cells keep their count; live ones become 0, which is no class
                const __m128i cls = _mm_andnot_si128(_mm_cmpgt_epi8(lv, _mm_setzero_si128()), cnt);
                const int shift = 16 * k;
                a |= std::uint64_t(
                         unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(cls, _mm_set1_epi8(1)))))
                     << shift;
                b |= std::uint64_t(
                         unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(cls, _mm_set1_epi8(2)))))
                     << shift;
                c |= std::uint64_t(
                         unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(cls, _mm_set1_epi8(3)))))
                     << shift;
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

// Solves the births along the line and its new values into newv[lo..hi].
// newv holds on entry the new values of the two positions visited just
// before lo..hi.
template <bool Desc> void resolve(int lo, int hi) {
    std::uint64_t m1[WORDS], m2[WORDS], m3[WORDS];
    classmasks(lo, hi, m1, m2, m3);
    // The two positions visited just before the range, with their new values.
    const int s1 = Desc ? hi + 1 : lo - 1, s2 = Desc ? hi + 2 : lo - 2;
    std::uint64_t seed[WORDS] = {};
    if (newv[s1]) seed[s1 >> 6] |= 1ull << (s1 & 63);
    if (newv[s2]) seed[s2 >> 6] |= 1ull << (s2 & 63);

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

    // Births take s0 / 3 ...
    const std::uint8_t keep1 = newv[s1], keep2 = newv[s2];
    const int first = lo & ~7, last = hi | 7;
    for (int p = first; p <= last; p += 8) {
        const unsigned bits = unsigned(births[p >> 6] >> (p & 63)) & 0xff;
        std::uint64_t v;
        std::memcpy(&v, v0 + p, 8);
        v &= bytemasks.of[bits];
        std::memcpy(newv + p, &v, 8);
    }
    newv[s1] = keep1;
    newv[s2] = keep2;
    // ... and a birth right after a birth adds the new values before it.
    for (int k = 0; k < WORDS; ++k) {
        const int w = Desc ? WORDS - 1 - k : k;
        std::uint64_t f = fixups[w];
        while (f) {
            const int bit = Desc ? 63 - __builtin_clzll(f) : __builtin_ctzll(f);
            f &= ~(1ull << bit);
            const int p = 64 * w + bit;
            const unsigned before = Desc ? newv[p + 1] + newv[p + 2] : newv[p - 1] + newv[p - 2];
            newv[p] = third(s0[p] + before);
        }
    }
}

// Bulk of a column line: y from lo to hi, visited downwards when Desc.
template <bool Desc> void columnline(cell** pixel, int x, int lo, int hi) {
    const cell* a = pixel[wrapcol(x - 2)];
    const cell* b = pixel[wrapcol(x - 1)];
    const cell* c = pixel[wrapcol(x + 1)];
    const cell* d = pixel[wrapcol(x + 2)];
    cell* own = pixel[x];
    for (int r = lo - 2; r <= hi + 2; ++r) {
        hc[r] = static_cast<std::uint8_t>(nz(a[r]) + nz(b[r]) + nz(c[r]) + nz(d[r]));
        hs[r] = static_cast<std::uint16_t>(a[r] + b[r] + c[r] + d[r]);
    }
    const int u1 = Desc ? -1 : 1, u2 = Desc ? -2 : 2; // not yet visited
    for (int y = lo; y <= hi; ++y) {
        c0[y] = static_cast<std::uint8_t>(hc[y - 2] + hc[y - 1] + hc[y] + hc[y + 1] + hc[y + 2] +
                                          nz(own[y + u1]) + nz(own[y + u2]));
        const unsigned s =
            hs[y - 2] + hs[y - 1] + hs[y] + hs[y + 1] + hs[y + 2] + own[y + u1] + own[y + u2];
        s0[y] = static_cast<std::uint16_t>(s);
        v0[y] = third(s);
        live[y] = nz(own[y]);
    }
    const int s1 = Desc ? hi + 1 : lo - 1, s2 = Desc ? hi + 2 : lo - 2;
    newv[s1] = own[s1];
    newv[s2] = own[s2];
    resolve<Desc>(lo, hi);
    std::memcpy(own + lo, newv + lo, static_cast<std::size_t>(hi - lo + 1));
    for (int y = lo; y <= hi; ++y) drawcell(x, y, newv[y]);
}

// Bulk of a row line: x from lo to hi, visited leftwards when Desc.
template <bool Desc> void rowline(cell** pixel, int y, int lo, int hi) {
    const int r0 = wraprow(y - 2), r1 = wraprow(y - 1), r2 = wraprow(y + 1), r3 = wraprow(y + 2);
    for (int c = lo - 2; c <= hi + 2; ++c) {
        const cell* col = pixel[c];
        const cell e = col[r0], f = col[r1], g = col[r2], h = col[r3];
        hc[c] = static_cast<std::uint8_t>(nz(e) + nz(f) + nz(g) + nz(h));
        hs[c] = static_cast<std::uint16_t>(e + f + g + h);
        newv[c] = col[y]; // the row as it stands, read once; overwritten by the result
    }
    const int u1 = Desc ? -1 : 1, u2 = Desc ? -2 : 2;
    for (int x = lo; x <= hi; ++x) {
        c0[x] = static_cast<std::uint8_t>(hc[x - 2] + hc[x - 1] + hc[x] + hc[x + 1] + hc[x + 2] +
                                          nz(newv[x + u1]) + nz(newv[x + u2]));
        const unsigned s =
            hs[x - 2] + hs[x - 1] + hs[x] + hs[x + 1] + hs[x + 2] + newv[x + u1] + newv[x + u2];
        s0[x] = static_cast<std::uint16_t>(s);
        v0[x] = third(s);
        live[x] = nz(newv[x]);
    }
    resolve<Desc>(lo, hi);
    for (int x = lo; x <= hi; ++x) pixel[x][y] = newv[x];
    for (int x = lo; x <= hi; ++x) drawcell(x, y, newv[x]);
}

} // namespace

void sweep(cell** pixel, int n) {
    switch (n) {
    case 1:
        for (int x = 639; x > 0; x--) {
            updatecell(pixel, x, 479);
            updatecell(pixel, x, 478);
            columnline<true>(pixel, x, 3, 477);
            updatecell(pixel, x, 2);
            updatecell(pixel, x, 1);
        }
        break;
    case 2:
        for (int y = 479; y > 0; y--) {
            updatecell(pixel, 639, y);
            updatecell(pixel, 638, y);
            rowline<true>(pixel, y, 3, 637);
            updatecell(pixel, 2, y);
            updatecell(pixel, 1, y);
        }
        break;
    case 3:
        for (int x = 1; x < 639; x++) {
            updatecell(pixel, x, 1);
            updatecell(pixel, x, 2);
            columnline<false>(pixel, x, 3, 476);
            updatecell(pixel, x, 477);
            updatecell(pixel, x, 478);
        }
        break;
    case 4:
        for (int y = 1; y < 479; y++) {
            updatecell(pixel, 1, y);
            updatecell(pixel, 2, y);
            rowline<false>(pixel, y, 3, 636);
            updatecell(pixel, 637, y);
            updatecell(pixel, 638, y);
        }
        break;
    default:
        break;
    }
}

} // namespace SWEEPKERNEL
