/*
 * Writes the inputs shared by the benchmarks and warms them into the page cache. prepare maps each
 * requested kind to a file named by its stem and size, and rewrites that file only when its size
 * on disk differs from the one asked for. The generators use fixed seeds, so each run writes the
 * same bytes. textLike and writeTextLike share one word generator. writeTextLike feeds that
 * generator a block at a time and carries the overshoot of each block into the next, so both give
 * the same bytes for the same size.
 */
#include "bench_files.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string_view>
#include <utility>

namespace lumvex::bench {
namespace {

// The fixed seed keeps the bytes the same across runs. Each block is 1 << 17 words, which is 1
// MiB, and the last block is cut to what `size` leaves.
void writeRandom(const std::filesystem::path& path, std::uint64_t size) {
    std::mt19937_64 random(20261212);
    std::vector<std::uint64_t> block(1 << 17);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::uint64_t written = 0; written < size;) {
        for (auto& word : block) {
            word = random();
        }
        auto const bytes = std::min<std::uint64_t>(size - written, block.size() * 8);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(bytes));
        written += bytes;
    }
}

// Collects every regular file with ".so" in its name from three folders. A missing folder only
// sets `ignored` and is skipped. The list is sorted, so the order is the same in every run on one
// machine.
void writeLibraries(const std::filesystem::path& path, std::uint64_t size) {
    std::vector<std::filesystem::path> libraries;
    for (auto const* folder : {"/usr/lib/x86_64-linux-gnu", "/usr/lib", "/lib"}) {
        std::error_code ignored;
        for (auto const& entry : std::filesystem::directory_iterator(folder, ignored)) {
            auto const name = entry.path().filename().string();
            if (entry.is_regular_file(ignored) && name.find(".so") != std::string::npos) {
                libraries.push_back(entry.path());
            }
        }
    }
    std::sort(libraries.begin(), libraries.end());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> buffer(1 << 20);
    std::uint64_t written = 0;
    // Goes over the whole list again until `size` is reached. If no library is found, the file
    // stays empty.
    while (written < size && !libraries.empty()) {
        for (auto const& library : libraries) {
            std::ifstream in(library, std::ios::binary);
            while (written < size && in) {
                // Reads no more than is still missing, so the output ends at exactly `size` bytes.
                in.read(buffer.data(), static_cast<std::streamsize>(
                                           std::min<std::uint64_t>(buffer.size(), size - written)));
                out.write(buffer.data(), in.gcount());
                written += static_cast<std::uint64_t>(in.gcount());
            }
            if (written >= size) {
                break;
            }
        }
    }
}

// Writes 1 MiB blocks of zeros, and the last block is cut to the remainder.
void writeZeros(const std::filesystem::path& path, std::uint64_t size) {
    std::vector<char> const block(1 << 20, 0);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::uint64_t written = 0; written < size; written += block.size()) {
        out.write(block.data(), static_cast<std::streamsize>(
                                    std::min<std::uint64_t>(size - written, block.size())));
    }
}

// Documents as an old word processor stores them: long stretches of 16-bit little-endian
// text, paragraphs ended by CR and table cells by 0x07, between tables of small numbers
// and some 8-bit text. Most of the file is text, so the finder writes most of it.
void writeTextDocuments(const std::filesystem::path& path, std::uint64_t size) {
    // Each character of these words is written as two bytes, low byte first, by `unit` below.
    static const char16_t* const words[] = {
        u"Straße",    u"Übergröße", u"Äpfel",   u"und",       u"der",      u"Bericht",
        u"Gemeinde",  u"für",       u"Jahr",    u"zwölf",     u"Wójt",     u"gmina",
        u"się",       u"źródło",    u"żółć",    u"Λόγος",     u"και",      u"το",
        u"Αθήνα",     u"εἶναι",     u"Москва",  u"и",         u"отчёт",    u"года",
        u"„Angebot“", u"–",         u"‚Zitat‘", u"€",         u"1.234,56", u"§ 12",
        u"Tabelle",   u"Summe",     u"Kosten",  u"Überblick", u"«Пример»", u"…"};
    std::mt19937_64 random(20261213);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<std::uint8_t> bytes;
    std::uint64_t written = 0;
    auto unit = [&bytes](char16_t c) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    };
    while (written < size) {
        bytes.clear();
        // A stretch of 16-bit text of 4 to 64 KiB.
        auto const textBytes = 4096 + random() % (60 * 1024);
        while (bytes.size() < textBytes) {
            auto const* word = words[random() % std::size(words)];
            for (auto const* c = word; *c != 0; ++c) {
                unit(*c);
            }
            // One separator in 16 is CR, one in 16 is 0x07, and the rest are spaces.
            auto const pick = random() % 16;
            unit(pick == 0 ? u'\r' : pick == 1 ? u'\a' : u' ');
        }
        // A table of small little-endian numbers, with zeros.
        auto const tableBytes = 512 + random() % 4096;
        for (std::uint64_t i = 0; i < tableBytes; i += 4) {
            auto const value = static_cast<std::uint32_t>(random() % 4096);
            for (int k = 0; k < 4; ++k) {
                bytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
            }
        }
        // Some 8-bit text.
        auto const plainBytes = random() % 2048;
        for (std::uint64_t i = 0; i < plainBytes;) {
            static const char* const plain[] = {"Normal",           "Times New Roman", "Arial",
                                                "Microsoft Office", "Titel",           "Dokument"};
            std::string const word = plain[random() % std::size(plain)];
            bytes.insert(bytes.end(), word.begin(), word.end());
            bytes.push_back(random() % 4 == 0 ? 0 : ' ');
            i += word.size() + 1;
        }
        // Only the last chunk is cut, so the file ends at exactly `size` bytes.
        auto const count = std::min<std::uint64_t>(bytes.size(), size - written);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
        written += count;
    }
}

using Writer = void (*)(const std::filesystem::path&, std::uint64_t);

std::vector<BenchFile> prepare(const std::filesystem::path& folder, std::uint64_t size,
                               std::initializer_list<std::pair<const char*, Writer>> kinds) {
    std::filesystem::create_directories(folder);
    // Maps a display name to its file stem. For example, "random bytes" at 268435456 bytes becomes
    // random-268435456.bin in `folder`.
    static const std::pair<const char*, const char*> fileNames[] = {
        {"random bytes", "random"},
        {"shared libraries", "libraries"},
        {"zeros", "zeros"},
        {"text documents", "documents"}};
    std::vector<BenchFile> files;
    for (auto const& [name, write] : kinds) {
        std::string stem;
        for (auto const& [known, fileName] : fileNames) {
            if (std::string_view(known) == name) {
                stem = fileName;
            }
        }
        BenchFile file{name, folder / (stem + "-" + std::to_string(size) + ".bin"), size};
        std::error_code missing;
        // A missing file sets `missing`, so it is written as well as one whose size differs.
        if (std::filesystem::file_size(file.path, missing) != size || missing) {
            write(file.path, size);
        }
        // The size is read back from disk rather than taken from `size`, because the library
        // writer can stop short of `size` when it finds nothing to copy.
        file.size = std::filesystem::file_size(file.path);
        warmPageCache(file.path);
        files.push_back(std::move(file));
    }
    return files;
}

}  // namespace

std::vector<BenchFile> prepareBenchFiles(const std::filesystem::path& folder, std::uint64_t size) {
    return prepare(folder, size,
                   {{"random bytes", writeRandom}, {"shared libraries", writeLibraries}});
}

std::vector<BenchFile> prepareSalvageFiles(const std::filesystem::path& folder,
                                           std::uint64_t size) {
    return prepare(folder, size,
                   {{"random bytes", writeRandom},
                    {"shared libraries", writeLibraries},
                    {"zeros", writeZeros},
                    {"text documents", writeTextDocuments}});
}

// Reads 1 MiB blocks until a read comes back short, which is at the end of the file or on failure.
void warmPageCache(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
    }
}

namespace {

// The words and line ends of a text-like input, in the same order in every run.
class TextLikeWords {
  public:
    // Appends to `out` until it holds at least `until` bytes.
    void fill(std::string& out, std::size_t until) {
        // Every word ends in a space. Once a word takes `column` past 70, CR LF follows and the
        // count starts again. Both `column` and the generator live in the object, so lines and the
        // word sequence continue across calls to fill.
        static const char* words[] = {"Datei ", "Text ",  "lesbar ",  "Lumvex ",      "0x1F ",
                                      "und ",   "Bytes ", "Zeichen ", "\xE4nderung ", "Kopf "};
        while (out.size() < until) {
            auto const* word = words[random() % 10];
            out += word;
            column += std::strlen(word);
            if (column > 70) {
                out += "\r\n";
                column = 0;
            }
        }
    }

  private:
    std::mt19937 random{1};
    std::size_t column = 0;
};

}  // namespace

std::string textLike(std::size_t size) {
    std::string out;
    // The 16 extra bytes cover the one word and line end that can go past `size` before resize
    // cuts them off.
    out.reserve(size + 16);
    TextLikeWords().fill(out, size);
    out.resize(size);
    return out;
}

void writeTextLike(const std::filesystem::path& path, std::uint64_t size) {
    // Works in 4 MiB blocks. `pending` keeps what the last word wrote past a block, and the next
    // fill continues after it.
    constexpr std::size_t kBlock = 4 << 20;
    TextLikeWords words;
    std::string pending;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::uint64_t written = 0; written < size;) {
        auto const bytes =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size - written));
        words.fill(pending, bytes);
        out.write(pending.data(), static_cast<std::streamsize>(bytes));
        pending.erase(0, bytes);  // the rest of a word that went past the block
        written += bytes;
    }
}

}  // namespace lumvex::bench
