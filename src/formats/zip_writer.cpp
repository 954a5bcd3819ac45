#include "formats/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <deque>
#include <future>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>

namespace lumvex {
namespace {

void put16(std::string& out, std::uint64_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint64_t value) {
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}

void put64(std::string& out, std::uint64_t value) {
    put32(out, value & 0xFFFFFFFFu);
    put32(out, value >> 32);
}

// 1980-01-01 00:00, the earliest time a zip entry can carry: the files stay reproducible.
constexpr std::uint32_t kDosTime = 0;
constexpr std::uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr std::uint32_t kStoredOnly = 10;         // version needed to read plain stored entries
constexpr std::uint32_t kDeflate = 20;            // ... deflated entries
constexpr std::uint32_t kWithZip64 = 45;          // ... and the zip64 records
constexpr std::uint32_t kInRecord = 0xFFFFFFFFu;  // "the value is in the zip64 record"
constexpr std::uint32_t kSizesFollow = 0x0008;    // flag: sizes and checksum after the data
constexpr std::uint32_t kMethodStored = 0;
constexpr std::uint32_t kMethodDeflated = 8;

Error dataNotItsAnnouncedSize() {
    return {ErrorCode::WriteFailed, {}, "interner Fehler beim Zusammenstellen der Datei"};
}

Error deflateFailed() {
    return {ErrorCode::WriteFailed, {}, "interner Fehler beim Komprimieren der Datei"};
}

// What a local file header says of how its entry is stored.
struct EntryKind {
    std::uint32_t version;  // needed to read it
    std::uint32_t flags;
    std::uint32_t method;
};

// The local file header of an entry of `size` bytes both stored and original; with
// `zip64` the sizes stand in its extra field.
std::string localHeader(std::string_view name, EntryKind kind, std::uint32_t crc,
                        std::uint64_t size, bool zip64) {
    std::string header;
    put32(header, 0x04034B50);
    put16(header, kind.version);
    put16(header, kind.flags);
    put16(header, kind.method);
    put16(header, kDosTime);
    put16(header, kDosDate);
    put32(header, crc);
    put32(header, zip64 ? kInRecord : size);
    put32(header, zip64 ? kInRecord : size);
    put16(header, name.size());
    put16(header, zip64 ? 20 : 0);
    header += name;
    if (zip64) {
        put16(header, 0x0001);
        put16(header, 16);
        put64(header, size);  // original size
        put64(header, size);  // stored size
    }
    return header;
}

}  // namespace

// zlib's raw deflate (a zip entry has no zlib header), on as many threads as the machine
// has: the data is cut into pieces of a fixed size, each deflated on its own with the end
// of the piece before as its dictionary and ended on a byte boundary (a sync flush), the
// last one finished; the pieces in order are one deflate stream, the same for any number
// of threads. Each piece's checksum is made on its thread, and combined here.
class ZipWriter::Deflater {
  public:
    explicit Deflater(int level)
        : level(level), inFlight(2 * std::max(1u, std::thread::hardware_concurrency())) {
        piece.reserve(kPiece);
    }
    ~Deflater() {
        for (auto& job : jobs) {
            if (job.valid()) {
                job.wait();
            }
        }
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Deflates `data` (with `finish`, the end of the entry) and hands what is made, in
    // order, to `take`.
    Status compress(std::string_view data, bool finish, const ByteSink& take) {
        while (!data.empty()) {
            auto const part = std::min(data.size(), kPiece - piece.size());
            piece.append(data.substr(0, part));
            data.remove_prefix(part);
            if (piece.size() == kPiece) {
                if (auto status = submit(false, take); !status) {
                    return status;
                }
            }
        }
        if (!finish) {
            return Status::success();
        }
        if (auto status = submit(true, take); !status) {
            return status;
        }
        while (!jobs.empty()) {
            if (auto status = takeFirst(take); !status) {
                return status;
            }
        }
        return Status::success();
    }

    std::uint32_t checksum() const { return crc; }

  private:
    static constexpr std::size_t kPiece = std::size_t{1} << 20;
    static constexpr std::size_t kDictionary = std::size_t{1} << 15;  // deflate's window

    struct Made {
        std::string bytes;
        std::uint32_t crc = 0;
        std::size_t size = 0;
        bool ok = false;
    };

    static Made deflatePiece(const std::string& input, const std::string& dictionary, int level,
                             bool last) {
        Made made;
        made.size = input.size();
        made.crc = crc32(input);
        z_stream stream{};
        if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            return made;
        }
        if (!dictionary.empty()) {
            deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                                 static_cast<uInt>(dictionary.size()));
        }
        // Room for incompressible data and the flush's marker, so one call does.
        made.bytes.resize(deflateBound(&stream, static_cast<uLong>(input.size())) + 16);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        stream.avail_in = static_cast<uInt>(input.size());
        stream.next_out = reinterpret_cast<Bytef*>(made.bytes.data());
        stream.avail_out = static_cast<uInt>(made.bytes.size());
        int const result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        made.ok = (last ? result == Z_STREAM_END : result == Z_OK) && stream.avail_in == 0 &&
                  stream.avail_out > 0;
        made.bytes.resize(made.bytes.size() - stream.avail_out);
        deflateEnd(&stream);
        return made;
    }

    Status submit(bool last, const ByteSink& take) {
        if (jobs.size() >= inFlight) {
            if (auto status = takeFirst(take); !status) {
                return status;
            }
        }
        auto input = std::make_shared<std::string>(std::move(piece));
        auto dictionary = std::make_shared<std::string>(std::move(window));
        window = input->substr(input->size() - std::min(input->size(), kDictionary));
        piece.clear();
        piece.reserve(kPiece);
        int const level = this->level;
        auto work = [input, dictionary, level, last] {
            return deflatePiece(*input, *dictionary, level, last);
        };
        try {
            jobs.push_back(std::async(std::launch::async, work));
        } catch (const std::system_error&) {
            // No thread to be had: this one does it.
            std::promise<Made> done;
            done.set_value(work());
            jobs.push_back(done.get_future());
        }
        return Status::success();
    }

    Status takeFirst(const ByteSink& take) {
        auto made = jobs.front().get();
        jobs.pop_front();
        if (!made.ok) {
            return deflateFailed();
        }
        crc = static_cast<std::uint32_t>(
            crc32_combine(crc, made.crc, static_cast<z_off_t>(made.size)));
        return take(made.bytes);
    }

    int level;
    std::size_t inFlight;  // pieces at work at once: memory stays a few of them
    std::string piece;     // what comes, until a piece is full
    std::string window;    // the end of the piece before
    std::deque<std::future<Made>> jobs;
    std::uint32_t crc = 0;
};

std::uint32_t crc32(std::string_view data, std::uint32_t crc) {
    // zlib takes at most an unsigned int of bytes at a time.
    while (!data.empty()) {
        auto const part = std::min<std::size_t>(data.size(), std::numeric_limits<uInt>::max());
        crc = static_cast<std::uint32_t>(
            ::crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(part)));
        data.remove_prefix(part);
    }
    return crc;
}

ZipWriter::ZipWriter(ByteSink sink, std::uint64_t zip64From)
    : sink(std::move(sink)), zip64From(zip64From) {}

ZipWriter::~ZipWriter() = default;

Status ZipWriter::put(std::string_view bytes) {
    written += bytes.size();
    return sink(bytes);
}

// Ends the entry that is open: a stored one must have had its size; a deflated one gets
// its data descriptor.
Status ZipWriter::endEntry() {
    if (entries.empty()) {
        return Status::success();
    }
    auto& entry = entries.back();
    if (!entry.deflated) {
        return entryWritten == entry.size ? Status::success() : dataNotItsAnnouncedSize();
    }
    if (!deflater) {
        return Status::success();  // ended before
    }
    auto const start = written;
    auto status =
        deflater->compress({}, true, [this](std::string_view bytes) { return put(bytes); });
    entry.crc = deflater->checksum();
    deflater.reset();
    if (!status) {
        return status;
    }
    entry.size = entryWritten;
    entry.compressedSize += written - start;
    if (!entry.zip64Descriptor && (large(entry.size) || large(entry.compressedSize))) {
        return dataNotItsAnnouncedSize();
    }
    std::string descriptor;
    put32(descriptor, 0x08074B50);
    put32(descriptor, entry.crc);
    if (entry.zip64Descriptor) {
        put64(descriptor, entry.compressedSize);
        put64(descriptor, entry.size);
    } else {
        put32(descriptor, entry.compressedSize);
        put32(descriptor, entry.size);
    }
    return put(descriptor);
}

Status ZipWriter::add(std::string_view name, std::string_view data) {
    if (auto status = begin(name, data.size(), crc32(data)); !status) {
        return status;
    }
    return write(data);
}

Status ZipWriter::begin(std::string_view name, std::uint64_t size, std::uint32_t crc) {
    if (auto status = endEntry(); !status) {
        return status;
    }
    entries.push_back({std::string(name), crc, size, size, written});
    entryWritten = 0;
    bool const zip64 = large(size);
    return put(
        localHeader(name, {zip64 ? kWithZip64 : kStoredOnly, 0, kMethodStored}, crc, size, zip64));
}

Status ZipWriter::beginDeflated(std::string_view name, std::uint64_t sizeAtMost, int level) {
    if (auto status = endEntry(); !status) {
        return status;
    }
    // Deflate makes incompressible data a little larger: five bytes a block of 16 KiB.
    bool const zip64 = large(sizeAtMost) || large(sizeAtMost + sizeAtMost / 1024 + 1024);
    Entry entry{std::string(name), 0, 0, 0, written, true, zip64};
    entries.push_back(std::move(entry));
    entryWritten = 0;
    deflater = std::make_unique<Deflater>(level);
    // The checksum and sizes follow the data; with zip64 the extra field says that the data
    // descriptor's sizes take eight bytes each.
    return put(localHeader(name, {zip64 ? kWithZip64 : kDeflate, kSizesFollow, kMethodDeflated}, 0,
                           0, zip64));
}

Status ZipWriter::write(std::string_view data) {
    entryWritten += data.size();
    if (!deflater) {
        return put(data);
    }
    auto& entry = entries.back();
    auto const start = written;
    auto status =
        deflater->compress(data, false, [this](std::string_view bytes) { return put(bytes); });
    entry.compressedSize += written - start;
    return status;
}

Status ZipWriter::finish() {
    if (auto status = endEntry(); !status) {
        return status;
    }
    auto const directoryStart = written;
    std::string directory;
    for (auto const& entry : entries) {
        bool const bigSize = large(entry.size) || large(entry.compressedSize);
        bool const farOffset = large(entry.offset);
        bool const zip64 = bigSize || farOffset;
        put32(directory, 0x02014B50);
        put16(directory, zip64 ? kWithZip64 : kDeflate);  // made by
        put16(directory, zip64 ? kWithZip64 : entry.deflated ? kDeflate : kStoredOnly);
        put16(directory, entry.deflated ? kSizesFollow : 0);
        put16(directory, entry.deflated ? kMethodDeflated : kMethodStored);
        put16(directory, kDosTime);
        put16(directory, kDosDate);
        put32(directory, entry.crc);
        put32(directory, bigSize ? kInRecord : entry.compressedSize);
        put32(directory, bigSize ? kInRecord : entry.size);
        put16(directory, entry.name.size());
        put16(directory, (bigSize ? 16 : 0) + (farOffset ? 8 : 0) + (zip64 ? 4 : 0));
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, farOffset ? kInRecord : entry.offset);
        directory += entry.name;
        if (zip64) {
            put16(directory, 0x0001);
            put16(directory, (bigSize ? 16 : 0) + (farOffset ? 8 : 0));
            if (bigSize) {
                put64(directory, entry.size);
                put64(directory, entry.compressedSize);
            }
            if (farOffset) {
                put64(directory, entry.offset);
            }
        }
    }
    auto const directorySize = static_cast<std::uint64_t>(directory.size());
    bool const zip64End = large(directoryStart) || large(directorySize) || entries.size() >= 0xFFFF;
    if (zip64End) {
        auto const recordStart = directoryStart + directorySize;
        put32(directory, 0x06064B50);
        put64(directory, 44);  // the record's size after this field
        put16(directory, kWithZip64);
        put16(directory, kWithZip64);
        put32(directory, 0);  // this disk
        put32(directory, 0);  // the disk of the directory
        put64(directory, entries.size());
        put64(directory, entries.size());
        put64(directory, directorySize);
        put64(directory, directoryStart);
        put32(directory, 0x07064B50);  // where that record is
        put32(directory, 0);
        put64(directory, recordStart);
        put32(directory, 1);  // disks in all
    }
    put32(directory, 0x06054B50);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, std::min<std::uint64_t>(entries.size(), 0xFFFF));
    put16(directory, std::min<std::uint64_t>(entries.size(), 0xFFFF));
    put32(directory, large(directorySize) ? kInRecord : directorySize);
    put32(directory, large(directoryStart) ? kInRecord : directoryStart);
    put16(directory, 0);
    entries.clear();
    return put(directory);
}

}  // namespace lumvex
