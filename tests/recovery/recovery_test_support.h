#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/event_pump.h"
#include "memory_source.h"
#include "recovery/recover_text.h"
#include "recovery/recovered_text.h"
#include "recovery/run_finder.h"

namespace lumvex::testing {

using Bytes = std::vector<std::uint8_t>;

// Collects what the run finder writes.
struct CollectedText final : recovery::RecoveredText {
    Status write(std::u16string_view more) override {
        text.append(more);
        return Status::success();
    }
    std::u16string text;
};

inline Bytes ascii(std::string_view text) {
    return {text.begin(), text.end()};
}

// UTF-16 little endian, without a byte order mark.
inline Bytes utf16(std::u16string_view text) {
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

inline Bytes operator+(Bytes left, const Bytes& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// The whole input through a run finder, fed in pieces of `piece` bytes; `plain` classifies
// every chunk in full, without vector instructions.
inline std::u16string recoverBytes(const Bytes& input, recovery::RecoveryOptions options = {},
                                   std::size_t piece = 1 << 20, std::size_t kept = 0,
                                   bool plain = false) {
    CollectedText out;
    recovery::RunFinder finder(out, options);
    if (kept != 0) {
        finder.setKeptBytesForTesting(kept);
    }
    if (plain) {
        finder.setPlainForTesting();
    }
    for (std::size_t at = 0; at < input.size(); at += piece) {
        auto const count = std::min(piece, input.size() - at);
        if (!finder.feed({input.data() + at, count})) {
            return u"<feed failed>";
        }
    }
    if (!finder.finish()) {
        return u"<finish failed>";
    }
    return out.text;
}

// The whole salvage over a file in memory (runs and zip members), read `maxRead` bytes
// at a time.
inline std::u16string salvageBytes(const Bytes& input, std::size_t maxRead = 1 << 20,
                                   recovery::RecoveryOptions options = {}) {
    CollectedText out;
    MemorySource source(input, maxRead);
    NullPump pump;
    auto const outcome = recovery::recoverText(source, out, pump, options);
    return outcome.status ? out.text : u"<salvage failed>";
}

}  // namespace lumvex::testing
