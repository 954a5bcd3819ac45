// Prints how long the first touch of BYTES of fresh memory takes, after the pause that
// lets the system give idle memory back: the peer of bench/open_on_display.sh.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <thread>

#include "fresh_memory.h"

int main(int argc, char* argv[]) {
    std::size_t bytes = 0;
    if (argc != 2 ||
        std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), bytes).ec != std::errc{}) {
        std::fprintf(stderr, "usage: lumvex_first_touch BYTES\n");
        return 2;
    }
    std::this_thread::sleep_for(lumvex::bench::kColdPause);
    std::printf("%.1f\n", lumvex::bench::firstTouchMs(bytes));
    return 0;
}
