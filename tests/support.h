// Shared set-up for the tests: a clean graphics layer on the memory display,
// an empty keyboard, the real random source and clock.
#pragma once

#include "display/memdisplay.h"
#include "graphics/startup.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "random/random.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

inline void resetplatform() {
    graphreset();
    clearkeys();
    setbioskeyhook(nullptr);
    selectdisplay(&memorydisplay);
    memorydisplayrefuse(false);
    cs::setrandomscript(nullptr);
    unfixclock();
    g_driver = 0;
    g_mode = 0;
}

class platformtest : public ::testing::Test {
  protected:
    void SetUp() override { resetplatform(); }
    void TearDown() override { resetplatform(); }
};

// Enters graphics mode the way the program does; fails the test otherwise.
inline void entergraphics() {
    ASSERT_EQ(window_init(), 0);
    ASSERT_TRUE(graphactive());
}

inline std::uint8_t screenat(int x, int y) {
    return screenpixel(x, y);
}

// Runs f with standard output captured and returns what it wrote.
template <class F> std::string capturestdout(F f) {
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}
