// 100,000 characters into the stand-in Word, out of process: through the back end,
// which batches, against one InsertAfter per character, as the literal design does.
// Usage: word_append_bench [calls timed one character at a time, default 10000]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fake_word_session.h"
#include "win32/word/word_document.h"

namespace {

using Clock = std::chrono::steady_clock;
// Length of the sample text; the batched run appends all of it, and the per-character time is
// scaled up to it.
constexpr std::size_t kCharacters = 100'000;

double milliseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

// Builds kCharacters UTF-16 units of printable ASCII, cycling through the 95 codes from the space,
// with a carriage return at every 80th position; e.g. index 79 is '\r' and index 80 is ' ' + 80 %
// 95 = 'p'.
std::u16string sampleText() {
    std::u16string text;
    text.reserve(kCharacters);
    for (std::size_t i = 0; i < kCharacters; ++i) {
        text.push_back(static_cast<char16_t>(i % 80 == 79 ? u'\r' : u' ' + i % 95));
    }
    return text;
}

// Times `fill` on a fresh hidden document; Word's start and end are not counted.
template <typename Fill>
double timeAppends(const lumvex::ComApartment& com, Fill fill) {
    // Each call makes its own document, so every timing starts on an empty one; a failure here or
    // in `fill` prints the message and ends the process with status 1.
    auto started = lumvex::WordDokuAnlegen(com);
    if (!started.status) {
        std::fprintf(stderr, "%s\n", started.status.error().message().c_str());
        std::exit(1);
    }
    // The clock starts only once the document exists, so creating it is not part of the figure.
    auto const begin = Clock::now();
    if (auto status = fill(*started.document); !status) {
        std::fprintf(stderr, "%s\n", status.error().message().c_str());
        std::exit(1);
    }
    return milliseconds(Clock::now() - begin);
}

}  // namespace

int main(int argc, char** argv) {
    // The count is clamped to 1..kCharacters, so 0 or an unparseable argument becomes 1 and
    // anything larger becomes 100,000; this also keeps the later division from being by zero.
    std::size_t const singleCalls = std::clamp<std::size_t>(
        argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10'000, 1, kCharacters);
    if (!lumvex::testing::registerFakeWord()) {
        std::fprintf(stderr, "the stand-in Word could not be registered\n");
        return 1;
    }
    lumvex::ComApartment com;
    auto const text = sampleText();

    // Starts huge so that the first round always replaces it; the result is the least of five
    // rounds, each one append of the whole text.
    double batched = 1e300;
    for (int round = 0; round < 5; ++round) {
        batched = std::min(batched, timeAppends(com, [&](lumvex::OutputDocument& document) {
                               return document.append(text);
                           }));
    }
    // Timed once; each append gets a one-unit view into `text`, and the loop stops at the first
    // failing status.
    double const single = timeAppends(com, [&](lumvex::OutputDocument& document) {
        for (std::size_t i = 0; i < singleCalls; ++i) {
            if (auto status = document.append(std::u16string_view(text).substr(i, 1)); !status) {
                return status;
            }
        }
        return lumvex::Status::success();
    });
    // Scales the timed calls linearly to the whole text, e.g. 10,000 calls in 500 ms give 500 ×
    // 100,000 / 10,000 = 5,000 ms.
    double const singleAll =
        single * static_cast<double>(kCharacters) / static_cast<double>(singleCalls);

    std::printf("word_append_bench: %zu characters into the stand-in Word, out of process\n",
                kCharacters);
    std::printf("  back end, batched          %10.2f ms   (best of 5)\n", batched);
    // After the clamp, equality means every character was timed directly, so there is nothing to
    // extrapolate.
    if (singleCalls == kCharacters) {
        std::printf("  one character per call    %10.2f ms\n", singleAll);
    } else {
        std::printf(
            "  one character per call    %10.2f ms   (extrapolated from %zu calls in %.2f ms)\n",
            singleAll, singleCalls, single);
    }
    std::printf("  ratio                     %10.0f x\n", singleAll / batched);
    return 0;
}
