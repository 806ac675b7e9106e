/*
 * Registers the linked-in driver and font, then has initgraph() enter the mode, which needs the
 * driver registered first. A failed step prints a message and waits for a key before returning -1.
 */
#include "graphics/startup.h"

#include "platform/console.h"
#include "platform/graph.h"
#include "platform/images.h"
#include "platform/keyboard.h"

#include <cstdio>

int g_driver = 0;
int g_mode = 0;

int DetectVGA256() {
    return 2;
}

int window_init() {
    installuserdriver("SVGA256", DetectVGA256);
    const int a = registerfarbgidriver(&SVGA256_fdriver);
    if (a < 0) {
        cputs("Couldn't get graphics driver.\n\r");
        std::printf("...%s", grapherrormsg(a));
        getch();
        return -1;
    }
    if (registerfarbgifont(&small_font_far) < 0) {
        cputs("Couldn't get small font.\n\r");
        getch();
        return -1;
    }
    initgraph(&g_driver, &g_mode, "");
    // initgraph() reports failure by storing a negative code in its driver argument.
    if (g_driver < 0) {
        std::printf("initgraph error: %s,\n", grapherrormsg(g_driver));
        getch();
        return -1;
    }
    return 0;
}
