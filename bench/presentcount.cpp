// A preload library that measures the window program from outside: it
// counts SDL_RenderPresent calls, times each, and notes the first present
// after exec. At exit it writes one line to the file named by
// PRESENTCOUNT_OUT: presents, seconds from the first to the last present,
// presents per second, median and 99th-percentile present in ms, and ms from
// exec to the end of the first present.
//
//   LD_PRELOAD=build/bench/libpresentcount.so PRESENTCOUNT_OUT=p.txt build/chromasweep
#include <SDL.h>

#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

double seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Everything measured so far (the display thread presents; exit reads).
struct counts {
    std::mutex lock;
    double loaded = seconds(); // close enough to exec: constructors run first
    double first = 0, last = 0;
    std::vector<double> took;
};
counts* c = new counts;

struct report {
    ~report() {
        const char* out = std::getenv("PRESENTCOUNT_OUT");
        if (out == nullptr) return;
        std::lock_guard<std::mutex> hold(c->lock);
        std::vector<double> t = c->took;
        std::sort(t.begin(), t.end());
        const std::size_t n = t.size();
        std::FILE* f = std::fopen(out, "w");
        if (f == nullptr) return;
        const double span = c->last - c->first;
        std::fprintf(
            f, "presents %zu span %.3f s rate %.1f/s median %.2f ms p99 %.2f ms first %.0f ms\n", n,
            span, n > 1 && span > 0 ? double(n - 1) / span : 0.0, n ? 1000 * t[n / 2] : 0.0,
            n ? 1000 * t[n * 99 / 100] : 0.0, n ? 1000 * (c->first - c->loaded) : 0.0);
        std::fclose(f);
    }
} atend;

} // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    using fn = void (*)(SDL_Renderer*);
    static fn real = reinterpret_cast<fn>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    const double t0 = seconds();
    real(renderer);
    const double t1 = seconds();
    std::lock_guard<std::mutex> hold(c->lock);
    if (c->took.empty()) c->first = t1;
    c->last = t1;
    c->took.push_back(t1 - t0);
}
