// The window's keys on Windows give the key codes the other front ends give:
// a named key its code, a modifier alone none (0), a key that types a
// character -1 (its WM_CHAR brings the character, Enter's 13 and Escape's
// 27 among them), anything else KEYOTHER.
#include "display/gdidisplay.h"
#include "platform/keyboard.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(windowskeys, VirtualKeysGiveTheOneListOfCodes) {
    const struct {
        unsigned vk;
        int code;
    } rows[] = {
        {'A', -1},
        {'1', -1},
        {VK_SPACE, -1},
        {VK_RETURN, -1},
        {VK_ESCAPE, -1},
        {VK_TAB, -1},
        {VK_BACK, -1},
        {VK_UP, KEYUP},
        {VK_DOWN, KEYDOWN},
        {VK_LEFT, KEYLEFT},
        {VK_RIGHT, KEYRIGHT},
        {VK_NEXT, KEYPAGEDOWN},
        {VK_PRIOR, KEYPAGEUP},
        {VK_DELETE, KEYDELETE},
        {VK_F1, KEYF1},
        {VK_F11, KEYF1 + 10},
        {VK_F12, KEYF12},
        {VK_SHIFT, 0},
        {VK_RCONTROL, 0},
        {VK_MENU, 0},
        {VK_CAPITAL, 0},
        {VK_LWIN, 0},
        {VK_SNAPSHOT, KEYOTHER},
        {VK_PAUSE, KEYOTHER},
    };
    for (const auto& r : rows) EXPECT_EQ(keyofvk(r.vk), r.code) << "virtual key " << r.vk;
}

} // namespace
