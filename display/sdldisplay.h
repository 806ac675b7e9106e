// The SDL2 display: a full-screen window (see sdldisplay.cpp).
#pragma once

#include "platform/display.h"

extern const display sdldisplay;
