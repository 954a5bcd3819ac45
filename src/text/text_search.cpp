#include "text/text_search.h"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "base/ansi_code_page.h"
#include "text/text_store.h"

namespace lumvex {
namespace {

// The text is searched in windows of this many units, copied out of the pieces and
// folded when case does not matter.
constexpr std::size_t kWindow = std::size_t{1} << 20;

CharacterClasses makeBasicClasses() {
    CharacterClasses classes;
    for (std::size_t unit = 0; unit < classes.folded.size(); ++unit) {
        auto const c = static_cast<char16_t>(unit);
        bool const upper = (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
        classes.folded[unit] = upper ? static_cast<char16_t>(c + 32) : c;
        bool const lower = (c >= u'a' && c <= u'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7);
        classes.wordUnit[unit] = upper || lower || (c >= u'0' && c <= u'9') || c == u'_';
    }
    return classes;
}

// Where the text is kept as bytes, a window of bytes only is searched as bytes: memmem
// over the store itself when case matters, over a copy folded by a table of 256 bytes
// when it does not. Two bytes match when their characters fold to the same unit, so
// each byte folds to the first byte of its class, and the needle to those bytes; a needle
// with a character no byte folds to cannot match within bytes at all. Windows that hold
// UTF-16 pieces (and so every match that straddles a byte piece and a UTF-16 piece) are
// searched as UTF-16, copied out and folded by the character classes.
template <typename Source>
class Search {
  public:
    Search(const Source& text, std::u16string_view needleGiven, const SearchOptions& options)
        : text(text),
          options(options),
          classes(options.classes ? *options.classes : basicCharacterClasses()),
          needle(needleGiven),
          searcher(needle.begin(), needle.end()) {
        if (!options.matchCase) {
            fold(needle);
            searcher = Searcher(needle.begin(), needle.end());
        }
        prepareBytes();
    }

    std::size_t length() const { return needle.size(); }

    // Loads the text from `from` up to `to`; `next` then gives the first match at or
    // after `first` that starts before `stop`, as a place in the text.
    void load(std::size_t from, std::size_t to) {
        windowStart = from;
        windowEnd = to;
        bool allBytes = true;
        std::size_t parts = 0;
        text.forEachPiece(from, to, [&](const TextStretch& stretch) {
            allBytes &= stretch.isBytes();
            if (parts++ == 0) {
                direct = stretch.bytes;
            }
        });
        inBytes = allBytes;
        if (!inBytes) {
            window = text.copy(from, to - from);
            if (!options.matchCase) {
                fold(window);
            }
            return;
        }
        if (parts == 1 && options.matchCase) {
            bytes = direct;  // the store's own bytes
            return;
        }
        byteWindow.resize(to - from);
        auto* out = byteWindow.data();
        text.forEachPiece(from, to, [&](const TextStretch& stretch) {
            if (options.matchCase) {
                std::memcpy(out, stretch.bytes, stretch.length);
            } else {
                for (std::size_t i = 0; i < stretch.length; ++i) {
                    out[i] = byteFold[stretch.bytes[i]];
                }
            }
            out += stretch.length;
        });
        bytes = byteWindow.data();
    }

    std::optional<std::size_t> next(std::size_t first, std::size_t stop) const {
        return inBytes ? nextInBytes(first, stop) : nextInUnits(first, stop);
    }

  private:
    using Searcher = std::boyer_moore_horspool_searcher<std::u16string::const_iterator>;

    std::optional<std::size_t> nextInUnits(std::size_t first, std::size_t stop) const {
        auto it = window.cbegin() + static_cast<std::ptrdiff_t>(first - windowStart);
        while (true) {
            it = std::search(it, window.cend(), searcher);
            if (it == window.cend()) {
                return std::nullopt;
            }
            auto const at = windowStart + static_cast<std::size_t>(it - window.cbegin());
            if (at >= stop) {
                return std::nullopt;
            }
            if (!options.wholeWords || isWhole(at)) {
                return at;
            }
            ++it;
        }
    }

    std::optional<std::size_t> nextInBytes(std::size_t first, std::size_t stop) const {
        if (!needleFitsBytes) {
            return std::nullopt;
        }
        auto const* end = bytes + (windowEnd - windowStart);
        for (auto const* from = bytes + (first - windowStart); from < end;) {
            auto const* found =
                static_cast<const std::uint8_t*>(memmem(from, static_cast<std::size_t>(end - from),
                                                        needleBytes.data(), needleBytes.size()));
            if (found == nullptr) {
                return std::nullopt;
            }
            auto const at = windowStart + static_cast<std::size_t>(found - bytes);
            if (at >= stop) {
                return std::nullopt;
            }
            if (!options.wholeWords || isWhole(at)) {
                return at;
            }
            from = found + 1;
        }
        return std::nullopt;
    }

    // The byte of each byte's class, and the needle in those bytes where it can be.
    void prepareBytes() {
        auto const& table = windows1252Table();
        auto const key = [&](std::size_t byte) {
            return options.matchCase ? table[byte] : classes.folded[table[byte]];
        };
        for (std::size_t byte = 0; byte < 256; ++byte) {
            byteFold[byte] = static_cast<std::uint8_t>(byte);
            for (std::size_t earlier = 0; earlier < byte; ++earlier) {
                if (key(earlier) == key(byte)) {
                    byteFold[byte] = static_cast<std::uint8_t>(earlier);
                    break;
                }
            }
        }
        for (auto const unit : needle) {
            std::size_t byte = 0;
            while (byte < 256 && key(byte) != unit) {
                ++byte;
            }
            if (byte == 256) {
                needleFitsBytes = false;
                return;
            }
            needleBytes.push_back(byteFold[byte]);
        }
    }

    void fold(std::u16string& units) const {
        for (auto& unit : units) {
            unit = classes.folded[unit];
        }
    }

    bool isWord(std::size_t at) const {
        auto const unit =
            inBytes ? windows1252Table()[bytes[at - windowStart]] : window[at - windowStart];
        return classes.wordUnit[unit];
    }

    // The window holds one unit before and after a match when the text has them. Folding
    // keeps letters letters, so the folded copy tells words as well as the text.
    bool isWhole(std::size_t at) const {
        auto const end = at + needle.size();
        return (at == 0 || !isWord(at - 1)) && (end >= text.size() || !isWord(end));
    }

    const Source& text;
    const SearchOptions& options;
    const CharacterClasses& classes;
    std::u16string needle;
    Searcher searcher;
    std::u16string window;
    std::size_t windowStart = 0;
    std::size_t windowEnd = 0;

    std::array<std::uint8_t, 256> byteFold{};
    std::vector<std::uint8_t> needleBytes;
    bool needleFitsBytes = true;
    bool inBytes = false;
    const std::uint8_t* direct = nullptr;
    const std::uint8_t* bytes = nullptr;
    std::vector<std::uint8_t> byteWindow;
};

void advance(TaskControl* control, std::size_t units) {
    if (control) {
        control->addUnitsDone(units);
    }
}

bool stopped(const TaskControl* control) {
    return control && control->stopRequested();
}

// Calls `found` for each match that starts at `from` or later, in order, until it says
// to stop or the search is cancelled.
template <typename Source, typename Found>
void forwardMatches(Search<Source>& search, const Source& text, std::size_t from,
                    TaskControl* control, Found found) {
    auto const m = search.length();
    auto const size = text.size();
    auto first = from;
    for (auto lo = from; lo + m <= size; lo += kWindow) {
        if (stopped(control)) {
            return;
        }
        auto const stop = std::min(lo + kWindow, size - m + 1);  // matches start before it
        first = std::max(first, lo);
        if (first >= stop) {
            continue;
        }
        search.load(lo > 0 ? lo - 1 : 0, std::min(size, stop + m));
        while (auto const at = search.next(first, stop)) {
            if (!found(*at)) {
                return;
            }
            first = *at + m;
            if (first >= stop) {
                break;
            }
        }
        advance(control, stop - lo);
    }
}

template <typename Source>
std::optional<std::size_t> findIn(const Source& text, std::u16string_view needle, std::size_t from,
                                  const SearchOptions& options, TaskControl* control) {
    auto const size = text.size();
    if (needle.empty() || needle.size() > size) {
        return std::nullopt;
    }
    Search search(text, needle, options);
    auto const m = needle.size();
    if (!options.backward) {
        std::optional<std::size_t> result;
        forwardMatches(search, text, std::min(from, size), control, [&](std::size_t at) {
            result = at;
            return false;
        });
        return stopped(control) ? std::nullopt : result;
    }
    if (std::min(from, size) < m) {
        return std::nullopt;
    }
    // Window by window from the end: the last match in a window that ends early enough.
    auto last = std::min(from, size) - m;  // the last start allowed
    while (!stopped(control)) {
        auto const lo = last >= kWindow ? last - kWindow + 1 : 0;
        search.load(lo > 0 ? lo - 1 : 0, std::min(size, last + m + 1));
        std::optional<std::size_t> found;
        for (auto at = search.next(lo, last + 1); at; at = search.next(*at + 1, last + 1)) {
            found = at;
        }
        advance(control, last + 1 - lo);
        if (found || lo == 0) {
            return found;
        }
        last = lo - 1;
    }
    return std::nullopt;
}

template <typename Source>
std::vector<std::size_t> findAllIn(const Source& text, std::u16string_view needle,
                                   const SearchOptions& options, TaskControl* control) {
    std::vector<std::size_t> matches;
    if (needle.empty() || needle.size() > text.size()) {
        return matches;
    }
    Search search(text, needle, options);
    forwardMatches(search, text, 0, control, [&](std::size_t at) {
        matches.push_back(at);
        return true;
    });
    if (stopped(control)) {
        matches.clear();
    }
    return matches;
}

}  // namespace

const CharacterClasses& basicCharacterClasses() {
    static const auto classes = std::make_unique<CharacterClasses>(makeBasicClasses());
    return *classes;
}

std::optional<std::size_t> findText(const TextBuffer& text, std::u16string_view needle,
                                    std::size_t from, const SearchOptions& options) {
    return findIn(text, needle, from, options, nullptr);
}

std::optional<std::size_t> findText(const TextSnapshot& text, std::u16string_view needle,
                                    std::size_t from, const SearchOptions& options,
                                    TaskControl* control) {
    return findIn(text, needle, from, options, control);
}

bool matchesAt(const TextBuffer& text, std::u16string_view needle, std::size_t at,
               const SearchOptions& options) {
    if (needle.empty() || at > text.size() || needle.size() > text.size() - at) {
        return false;
    }
    Search search(text, needle, options);
    search.load(at > 0 ? at - 1 : 0, std::min(text.size(), at + needle.size() + 1));
    auto const found = search.next(at, at + 1);
    return found && *found == at;
}

std::vector<std::size_t> findAll(const TextBuffer& text, std::u16string_view needle,
                                 const SearchOptions& options) {
    return findAllIn(text, needle, options, nullptr);
}

std::vector<std::size_t> findAll(const TextSnapshot& text, std::u16string_view needle,
                                 const SearchOptions& options, TaskControl* control) {
    return findAllIn(text, needle, options, control);
}

ReplacedText replaceAllIn(const TextSnapshot& text, std::u16string_view needle,
                          std::u16string_view with, const SearchOptions& options,
                          TaskControl* control) {
    auto const matches = findAll(text, needle, options, control);
    if (matches.empty()) {
        return {};
    }
    auto const count = needle.size();
    auto const total = text.size() - matches.size() * count + matches.size() * with.size();
    // One pass into a store of its own: as fast as copying the text, and one piece however
    // many matches there are. Where the text and the replacement are all characters of
    // Windows-1252, the result stays a byte a character, as the scanned text was.
    auto const fits = [](const char16_t* units, std::size_t length) {
        return std::all_of(units, units + length,
                           [](char16_t unit) { return windows1252ByteOf(unit) >= 0; });
    };
    bool asBytes = fits(with.data(), with.size());
    for (auto const& stretch : text.stretches()) {
        asBytes = asBytes && (stretch.isBytes() || fits(stretch.units, stretch.length));
    }
    auto result =
        std::make_shared<TextStore>(asBytes ? TextStore::Kind::Bytes : TextStore::Kind::Units);
    char16_t* out = asBytes ? nullptr : result->room(total).data();
    std::uint8_t* outBytes = asBytes ? result->byteRoom(total).data() : nullptr;
    auto const putUnits = [&](const char16_t* units, std::size_t length) {
        if (asBytes) {
            for (std::size_t i = 0; i < length; ++i) {
                *outBytes++ = static_cast<std::uint8_t>(windows1252ByteOf(units[i]));
            }
        } else {
            out = std::copy_n(units, length, out);
        }
    };
    auto const put = [&](const TextStretch& stretch) {
        if (!stretch.isBytes()) {
            putUnits(stretch.units, stretch.length);
        } else if (asBytes) {
            outBytes = std::copy_n(stretch.bytes, stretch.length, outBytes);
        } else {
            out = copyUtf16(stretch, out);
        }
    };
    // Copied a window at a time, so that a cancel is never far away.
    auto const copy = [&](std::size_t from, std::size_t to) {
        for (; from < to && !stopped(control); from += std::min(kWindow, to - from)) {
            auto const end = from + std::min(kWindow, to - from);
            text.forEachPiece(from, end, put);
            advance(control, end - from);
        }
    };
    std::size_t at = 0;
    for (auto const match : matches) {
        copy(at, match);
        putUnits(with.data(), with.size());
        at = match + count;
    }
    copy(at, text.size());
    if (stopped(control)) {
        return {};
    }
    result->extend(total);
    return {matches.size(), std::move(result)};
}

Status replaceAll(TextBuffer& text, std::u16string_view needle, std::u16string_view with,
                  const SearchOptions& options, std::size_t& replaced) {
    replaced = 0;
    ReplacedText result;
    try {
        result = replaceAllIn(text.snapshot(), needle, with, options);
    } catch (const std::bad_alloc&) {
        return editOutOfMemory();
    }
    if (result.count == 0) {
        return Status::success();
    }
    auto status = text.replaceWhole(std::move(result.text));
    if (status) {
        replaced = result.count;
    }
    return status;
}

}  // namespace lumvex
