// The two palette generators. Both rewrite entries 1 to 254, in ascending
// order, and never touch 0 and 255 (black from the display's default).
#pragma once

// Each channel follows a sine across the entries with a random frequency
// factor between 1.0 and 17.3835: takes 3 random numbers (red, green, blue).
void smoothcolorpalette();

// Three random intensities 0 to 255 per entry (the display keeps their low six
// bits): takes 762 random numbers, per entry blue, green, red.
void randomcolorpalette();

// One channel's intensity of a smooth palette at entry index, for the factor
// the channel drew (exposed for the tests).
int smoothintensity(int index, float factor);

// The factor a smooth palette makes of the random number r.
float smoothfactor(int r);
