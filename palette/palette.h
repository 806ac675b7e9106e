// The two palette generators. Both rewrite entries 1 to 254, in ascending
// order, and never touch 0 and 255 (black from the display's default).
#pragma once

// Each channel follows a sine across the entries with a random frequency
// factor between 1.0 and 17.3835: takes 3 random numbers (red, green, blue).
void smoothcolorpalette();

// Three random intensities 0 to 255 per entry (the display keeps their low six
// bits): takes 762 random numbers, per entry blue, green, red.
void randomcolorpalette();

// The palette schedule: every generation a new palette, smooth but for
// every sixth, which is random. nextpalette moves the schedule's place (0 to
// 5, 0 at a run's start) on by one generation and tells which it brings.
enum palettekind { SMOOTHPALETTE, RANDOMPALETTE };
constexpr int PALETTEEVERY = 6; // the random palette's period, in generations
inline palettekind nextpalette(int& step) {
    step = (step + 1) % PALETTEEVERY;
    return step == 0 ? RANDOMPALETTE : SMOOTHPALETTE;
}

// One channel's intensity of a smooth palette at entry index, for the factor
// the channel drew: evaluated in double, and in extended precision where the
// double result lies too close to an integer to decide (see palette.cpp).
int smoothintensity(int index, float factor);
// The same, always in extended precision (the reference the fast one keeps).
int smoothintensityextended(int index, float factor);
// Whether smoothintensity() takes the extended path for this entry and factor.
bool smoothneedsextended(int index, float factor);

// The factor a smooth palette makes of the random number r.
float smoothfactor(int r);
