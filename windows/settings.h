// The screensaver's settings dialog: its resource ids (screensaver.rc) and
// the registry values it keeps them in, per user.
#pragma once

#define IDD_SETTINGS 100
#define IDC_DELAY 101
#define IDC_EVERY 102
#define IDC_RESTART 103
#define IDC_SEED 104
#define IDS_DESCRIPTION 1 // the name Screen Saver Settings lists
