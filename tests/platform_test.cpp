// The graphics layer: its error codes and texts, mode entry, clipping, the
// palette, the keyboard queue, and the driver's end when no mode can be shown.
#include "support.h"

#include "platform/images.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Detection callback that claims the hardware. Its return value is the mode initgraph then
// selects, so detection through it ends in mode 2, 640 x 480.
int answer2() {
    return 2;
}
// A negative answer means not found, and detection goes on to the next entered driver.
int decline() {
    return -1;
}

// Returned by value, so a test can damage the header without touching the linked image that other
// tests register.
driverimage svgacopy() {
    return SVGA256_fdriver;
}

TEST_F(platformtest, RegisterDriverErrors) {
    // The name has to be entered first: registration matches an image to a driver entry by name,
    // and the linked image below gets this entry's number, 7.
    ASSERT_GT(installuserdriver("SVGA256", answer2), BUILTINDRIVERS);
    struct row {
        const char* what;
        void (*change)(driverimage&);
        int expected;
    };
    // Each row changes one header field of a fresh copy, so the expected code can only come from
    // the check on that field.
    const row rows[] = {
        {"linked image", [](driverimage&) {}, 7},
        {"no pk signature", [](driverimage& d) { d.signature[1] = 'K'; }, grInvalidDriver},
        {"font image", [](driverimage& d) { d.kind = 'F'; }, grInvalidDriver},
        {"unsupported version", [](driverimage& d) { d.version = 3; }, grInvalidVersion},
        {"no entered driver of that name",
         [](driverimage& d) { std::memcpy(d.name, "VESA\0\0\0", 8); }, grError},
    };
    for (const row& r : rows) {
        driverimage d = svgacopy();
        r.change(d);
        EXPECT_EQ(registerfarbgidriver(&d), r.expected) << r.what;
    }
    g_driver = 0;
    entergraphics();
    EXPECT_EQ(registerfarbgidriver(&SVGA256_fdriver), grError) << "graphics active";
}

TEST_F(platformtest, RegisterFontErrorsAndFullTable) {
    fontimage bad = small_font_far;
    bad.signature[0] = 'x';
    EXPECT_EQ(registerfarbgifont(&bad), grInvalidFont);
    EXPECT_EQ(registerfarbgifont(&small_font_far), BUILTINFONTS);
    EXPECT_EQ(registerfarbgifont(&small_font_far), BUILTINFONTS) << "registered once";
    // Each font needs a name of its own, since a known name gets its old number back and takes no
    // slot. The last number given is MAXFONTS - 1, after which the table is full.
    for (int i = BUILTINFONTS + 1; i < MAXFONTS; ++i) {
        fontimage f = small_font_far;
        std::snprintf(f.name, sizeof f.name, "F%d", i);
        EXPECT_EQ(registerfarbgifont(&f), i);
    }
    fontimage extra = small_font_far;
    // Eight bytes in all: five letters, the two written zeros and the literal's own terminator.
    std::memcpy(extra.name, "EXTRA\0\0", 8);
    EXPECT_EQ(registerfarbgifont(&extra), grError);
}

TEST_F(platformtest, DriverTableHoldsTenEntries) {
    for (int i = BUILTINDRIVERS; i < MAXDRIVERS; ++i) {
        char name[9];
        std::snprintf(name, sizeof name, "USER%d", i);
        // Numbers are one above the table index: USER6, entered at index 6, gets 7, which the last
        // check relies on.
        EXPECT_EQ(installuserdriver(name, decline), i + 1);
    }
    EXPECT_EQ(installuserdriver("ONEMORE", decline), grError);
    EXPECT_EQ(installuserdriver("USER6", answer2), 7) << "a known name keeps its number";
}

TEST_F(platformtest, DetectionAsksEnteredDriversInTableOrder) {
    // NOPE takes number 7 and declines, so SVGA256 at number 8 is asked next and answers with mode
    // 2.
    installuserdriver("NOPE", decline);
    installuserdriver("SVGA256", answer2);
    registerfarbgidriver(&SVGA256_fdriver);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(driver, 8);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 479);
}

TEST_F(platformtest, InitgraphFailures) {
    // The steps build on each other: each removes the previous cause of failure to reach the next
    // one. The driver variable goes back to DETECT each time because initgraph overwrites it with
    // the error code.
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(driver, grNotDetected) << "nothing answers detection";

    installuserdriver("SVGA256", answer2);
    driver = DETECT;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(driver, grFileNotFound) << "no image registered, and no file is ever read";
    EXPECT_STREQ(grapherrormsg(grFileNotFound), "Device driver file not found (SVGA256.BGI)");

    registerfarbgidriver(&SVGA256_fdriver);
    graphsimulatelowmemory(true);
    driver = DETECT;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(driver, grNoLoadMem);
    EXPECT_FALSE(graphactive());
}

TEST_F(platformtest, ErrorTexts) {
    struct row {
        int code;
        const char* text;
    };
    // The parentheses stay empty because this test has looked up no driver; after a failed load
    // the same text names the file.
    const row rows[] = {
        {grNotDetected, "Graphics hardware not detected"},
        {grFileNotFound, "Device driver file not found ()"},
        {grInvalidDriver, "Invalid device driver file ()"},
        {grNoLoadMem, "Not enough memory to load driver"},
        {grError, "Graphics error"},
        {grIOerror, "Graphics I/O error"},
        {grInvalidVersion, "Invalid File Version Number"},
    };
    for (const row& r : rows) EXPECT_STREQ(grapherrormsg(r.code), r.text) << r.code;
}

TEST_F(platformtest, ModeEntryClearsScreenAndClipsPixels) {
    entergraphics();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(screenat(x, y), 0);
    putpixel(639, 479, 0x1ff); // low 8 bits
    putpixel(0, 0, 7);
    EXPECT_EQ(screenat(639, 479), 0xff);
    EXPECT_EQ(screenat(0, 0), 7);
    // 640 and 480 are the first coordinates past the edges. Row 1 << 30 times 640 overflows a
    // 32-bit int, so clipping has to come before any such offset is computed.
    const int outside[][2] = {{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {-100000, 5}, {5, 1 << 30}};
    for (auto& p : outside) putpixel(p[0], p[1], 9); // dropped, and ASan sees no stray write
    // Colour 9 is used only for the outside pixels, so a single one on screen betrays a wrapped
    // write, such as (640, 0) landing on (0, 1).
    int nines = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) nines += screenpixel(x, y) == 9;
    EXPECT_EQ(nines, 0);
}

TEST_F(platformtest, PaletteEntriesAndIntensitiesAreMasked) {
    entergraphics();
    const rgb6* p = graphpalette();
    EXPECT_EQ(p[0].r + p[0].g + p[0].b, 0) << "entry 0 black by default";
    EXPECT_EQ(p[255].r + p[255].g + p[255].b, 0) << "entry 255 black by default";
    EXPECT_EQ(p[15].r, 63) << "white among the text colours";
    // The entry keeps its low eight bits, 261 & 255 = 5, and intensities their low six: 65 & 63 =
    // 1, 255 & 63 = 63. The pointer taken earlier sees the change.
    setrgbpalette(256 + 5, 64 + 1, 255, 63);
    EXPECT_EQ(p[5].r, 1);
    EXPECT_EQ(p[5].g, 63);
    EXPECT_EQ(p[5].b, 63);
}

TEST_F(platformtest, ClosegraphWithoutGraphicsDoesNothing) {
    closegraph();
    EXPECT_FALSE(graphactive());
    entergraphics();
    closegraph();
    EXPECT_FALSE(graphactive());
    closegraph();
}

TEST_F(platformtest, BioskeyPeeksAndGetchTakes) {
    EXPECT_EQ(bioskey(1), 0);
    pushkey('a');
    pushkey('b');
    EXPECT_EQ(bioskey(1), 'a');
    EXPECT_EQ(bioskey(1), 'a') << "the keystroke stays waiting";
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(getch(), 'b');
    EXPECT_EQ(getch(), -1) << "no input left: returns instead of hanging";
}

TEST_F(platformtest, DisplayThatCannotShowTheModeEndsTheProgram) {
    memorydisplayrefuse(true);
    // The statement runs in a child process. Exit status 0 is reached only if window_init returns,
    // so a refusal that does not end the program fails the test.
    EXPECT_EXIT(
        {
            window_init();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace

namespace {

// A display whose keystrokes come from a thread of its own, as the window's
// do: getch() waits for them, and bioskey(1) sees them without waiting.
std::thread typist;
// The delay makes it likely that getch() is already waiting on an empty queue when the first key
// arrives. Keys count from 1 because bioskey(1) returns 0 for no key.
int typingopen(int, int) {
    typist = std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int k = 1; k <= 40; ++k) pushkey(k);
    });
    return 0;
}
// A std::thread still joinable when destroyed or assigned to ends the program, so closing waits
// for the typist; the check allows a close without a started thread.
void typingclose() {
    if (typist.joinable()) typist.join();
}
int nokey() {
    return -1;
}
const display typingdisplay = {true, typingopen, typingclose, nokey};

TEST_F(platformtest, KeystrokesFromTheDisplayThreadReachGetch) {
    // Selected before mode entry, because opening this display is what starts the typist.
    selectdisplay(&typingdisplay);
    entergraphics();
    EXPECT_EQ(getch(), 1) << "waits for the first keystroke";
    int last = 1;
    // Polls without blocking until a key shows. This thread is the only one taking keys, so the
    // key peeked at must be the one getch() returns. It stops at 32 of the 40 keys, closing with
    // some still untaken.
    while (last < 32) {
        const int peek = bioskey(1);
        if (peek == 0) continue;
        const int c = getch();
        EXPECT_EQ(c, peek);
        EXPECT_EQ(c, last + 1) << "in order, none lost";
        last = c;
    }
    closegraph();
}

} // namespace
