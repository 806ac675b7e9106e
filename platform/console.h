// The text console: cputs writes a text unchanged to standard output. printf
// goes to the same stream; getch() flushes it before it waits for a key.
#pragma once

int cputs(const char* text);
