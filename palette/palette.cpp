#include "palette/palette.h"

#include "graphics/draw.h"
#include "random/random.h"

#include <cmath>

// The intensities are fixed to the last unit by how they are evaluated: the
// angle with a 64-bit significand (long double, the x87 extended format on
// x86-64), rounded to a double where it is handed to the sine; the sine's
// result, the sum with 1 and the product with 31 again in long double, and
// only the product truncated. Carried in double throughout, one factor and
// entry (random number 6678, entry 191) would come out 62 instead of 61. The
// constant is 3.14159628 as a double, not pi.
//
// That evaluation (smoothintensityextended) costs a long-double sine. The
// palette instead evaluates in double, with a sine of its own (below), and
// takes the extended path only where the double product P lies so close to
// an integer that truncating it could differ from truncating the extended
// product Q. How close that is, with u = 2^-53 (half a double ulp at 1) and
// every |angle| <= 108.8:
//   - angle: the double chain rounds index * factor / 255 (the product is
//     exact) and the product with the constant: A = t(1 + d1)(1 + d2); the
//     extended chain rounds the same two steps to 64 bits and then to a
//     double, so |A - A'| <= 108.8 * (2u + u + 2 * 2^-64 + ...) < 3.7e-14.
//   - sine: |sin(A) - sin(A')| <= |A - A'|; sinl is within one extended ulp
//     (< 2^-63); our sine is within S = 1e-15 of sin(A) (see fastsine).
//   - sum and product in double: the sum rounds once (<= 2u, the result is
//     below 2), the product once (<= 62u); the extended steps far less.
//   So |P - Q| <= 31 * (3.7e-14 + 1e-15 + 2u) + 62u + 1e-17 < 1.2e-12.
// With P more than NEAR = 1e-11 from every integer, P and Q lie strictly
// between the same two integers and truncate alike; otherwise the extended
// path decides. The margin is about eight times the bound. The choice of the
// path depends on nothing else: no table, no factor or entry singled out.
namespace {

constexpr double NEAR = 1e-11;

// v rounded to the nearest integer, for |v| < 2^51: adding 1.5 * 2^52 leaves
// no fraction bits, so the sum rounds v (ties to even), and subtracting
// again is exact. Inline arithmetic, where nearbyint would be a call.
inline double nearest(double v) {
    constexpr double SHIFT = 6755399441055744.0; // 1.5 * 2^52
    return (v + SHIFT) - SHIFT;
}

// sin(x) for |x| <= 128 within 1e-15, branch-free so that a loop of it
// vectorises. x = n * pi/2 + r with |r| <= pi/4 (about; rounding n can put
// r a hair beyond): pi/2 is split into three parts of at most 33 significant
// bits (fdlibm's), so n * part is exact for n < 2^20 and x - n * C1 is exact
// (the two are within a factor 2), leaving |r - (x - n * pi/2)| <= 2 ulp of
// pi/4 (< 2.3e-16) plus n * 8.5e-32. sin r and cos r come from their Taylor
// series to r^15 and r^16: the first omitted terms are below (pi/4)^17 / 17!
// = 4.6e-17 and (pi/4)^18 / 18! = 2e-18, and Horner's rounding adds a few
// ulp of 1 at most (< 7e-16): 2.3e-16 + 4.6e-17 + 7e-16 < 1e-15.
inline double fastsine(double x) {
    constexpr double C1 = 1.57079632673412561417e+00;
    constexpr double C2 = 6.07710050630396597660e-11;
    constexpr double C3 = 2.02226624871116645580e-21;
    constexpr double TWOOVERPI = 6.36619772367581382433e-01;
    const double n = nearest(x * TWOOVERPI);
    const double r = ((x - n * C1) - n * C2) - n * C3;
    const double z = r * r;
    // sin r = r (1 - z/3! + z^2/5! - ... - z^7/15!), cos r = 1 - z/2! + ... + z^8/16!
    const double sinr =
        r * (1 + z * (-1.0 / 6 +
                      z * (1.0 / 120 +
                           z * (-1.0 / 5040 +
                                z * (1.0 / 362880 +
                                     z * (-1.0 / 39916800 +
                                          z * (1.0 / 6227020800 + z * (-1.0 / 1307674368000))))))));
    const double cosr =
        1 + z * (-0.5 +
                 z * (1.0 / 24 +
                      z * (-1.0 / 720 +
                           z * (1.0 / 40320 +
                                z * (-1.0 / 3628800 +
                                     z * (1.0 / 479001600 + z * (-1.0 / 87178291200 +
                                                                 z * (1.0 / 20922789888000))))))));
    const long q = static_cast<long>(n) & 3; // quadrant
    const double v = (q & 1) ? cosr : sinr;
    return (q & 2) ? -v : v;
}

// The double product (sine + 1) * 31 for the entry and factor.
inline double smoothproduct(int index, float factor) {
    const double angle = index * static_cast<double>(factor) / 255.0 * 2.0 * 3.14159628;
    return (fastsine(angle) + 1.0) * 31.0;
}

// Whether the double product p is too close to an integer to decide.
inline bool undecided(double p) {
    return std::fabs(p - nearest(p)) <= NEAR;
}

} // namespace

float smoothfactor(int r) {
    return static_cast<float>(r / 2000.0 + 1);
}

int smoothintensityextended(int index, float factor) {
    const double twopi = 3.14159628;
    const long double angle = static_cast<long double>(index) * factor / 255.0L * 2.0L * twopi;
    const long double sine = sinl(static_cast<double>(angle));
    return static_cast<int>((sine + 1) * 31.0L);
}

namespace {
// The intensity for the double product p of the entry and factor.
inline int intensityof(double p, int index, float factor) {
    return undecided(p) ? smoothintensityextended(index, factor) : static_cast<int>(p);
}

// One channel's intensities for entries 1 to 254 into out[1..254]: the
// double products in one loop the compiler can vectorise, then the rare
// extended fix-ups.
void smoothchannel(float factor, int* out) {
    double p[255];
    for (int index = 1; index < 255; index++) p[index] = smoothproduct(index, factor);
    for (int index = 1; index < 255; index++) out[index] = intensityof(p[index], index, factor);
}
} // namespace

bool smoothneedsextended(int index, float factor) {
    return undecided(smoothproduct(index, factor));
}

int smoothintensity(int index, float factor) {
    return intensityof(smoothproduct(index, factor), index, factor);
}

void smoothcolorpalette() {
    const float Rfac = smoothfactor(cs::rand());
    const float Gfac = smoothfactor(cs::rand());
    const float Bfac = smoothfactor(cs::rand());
    int red[255], green[255], blue[255];
    smoothchannel(Bfac, blue);
    smoothchannel(Gfac, green);
    smoothchannel(Rfac, red);
    for (int index = 1; index < 255; index++)
        setpaletteentry(index, red[index], green[index], blue[index]);
}

void randomcolorpalette() {
    for (int index = 1; index < 255; index++) {
        const int blue = cs::rand() * 256 / 32768;
        const int green = cs::rand() * 256 / 32768;
        const int red = cs::rand() * 256 / 32768;
        setpaletteentry(index, red, green, blue);
    }
}
