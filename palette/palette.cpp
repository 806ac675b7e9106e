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

float smoothfactor(int r) {
    return static_cast<float>(r / 2000.0 + 1);
}

int smoothintensity(int index, float factor) {
    const double twopi = 3.14159628;
    const long double angle = static_cast<long double>(index) * factor / 255.0L * 2.0L * twopi;
    const long double sine = sinl(static_cast<double>(angle));
    return static_cast<int>((sine + 1) * 31.0L);
}

void smoothcolorpalette() {
    const float Rfac = smoothfactor(cs::rand());
    const float Gfac = smoothfactor(cs::rand());
    const float Bfac = smoothfactor(cs::rand());
    for (int index = 1; index < 255; index++) {
        const int blue = smoothintensity(index, Bfac);
        const int green = smoothintensity(index, Gfac);
        const int red = smoothintensity(index, Rfac);
        setpaletteentry(index, red, green, blue);
    }
}

void randomcolorpalette() {
    for (int index = 1; index < 255; index++) {
        const int blue = cs::rand() * 256 / 32768;
        const int green = cs::rand() * 256 / 32768;
        const int red = cs::rand() * 256 / 32768;
        setpaletteentry(index, red, green, blue);
    }
}
