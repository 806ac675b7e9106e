// Entering the 640 x 480 mode with 256 colours through the linked-in SVGA256
// driver, with the console messages when that fails.
//
// The names are the original program's, in its three manners, kept as they
// were because its messages and its callers use them: the globals with g_
// (g_driver, g_mode), the detection callback in the graphics library's
// manner (DetectVGA256), and window_init with its underscore.
#pragma once

extern int g_driver; // driver number for initgraph; 0 asks for detection
extern int g_mode;   // mode number; initgraph stores the detected mode

// The detection function entered with the driver: always mode 2,
// "SuperVGA 640x480x256", without looking at the hardware.
int DetectVGA256();

// 0 when the mode is active; -1 after the reason has been written to the
// console and one key has been read.
int window_init();
