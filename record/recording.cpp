// The recording kinds (see recording.h).
#include "record/recording.h"

#include <iterator>

extern const recordingkind framesrecording; // frames.cpp
extern const recordingkind gifrecording;    // gif.cpp
extern const recordingkind videorecording;  // videoload.cpp

// Though const, the array is visible to other files, because recording.h declares it extern first.
const recordingkind* const recordingkinds[] = {&framesrecording, &gifrecording, &videorecording};
const std::size_t recordingkindcount = std::size(recordingkinds);

const recordingkind* recordingkindfor(const std::string& option) {
    // Compares text, not pointers; the match is exact, so "GIF" does not find "gif".
    for (const recordingkind* k : recordingkinds)
        if (option == k->option) return k;
    return nullptr;
}
