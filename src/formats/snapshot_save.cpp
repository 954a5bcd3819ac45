#include "formats/snapshot_save.h"

#include <memory>
#include <new>
#include <string>

#include "formats/open_document.h"
#include "formats/text_encoder.h"
#include "formats/zip_writer.h"

namespace lumvex {
namespace {

// Units encoded per write: a few megabytes of output, so a write costs far more than the
// call and a cancel waits a few milliseconds at most.
constexpr std::size_t kBlockUnits = std::size_t{1} << 20;

Error outOfMemory() {
    return {ErrorCode::DocumentFailed, {}, "Zum Speichern ist nicht genug Arbeitsspeicher frei."};
}

// Hands the text to `take` a block at a time, as the stores keep it (UTF-16 or bytes),
// and reports `progress(units done)`, up to a cancel or a failure.
template <typename Progress, typename Take>
WrittenSnapshot inBlocks(const TextSnapshot& text, TaskControl& control, Progress progress,
                         Take take) {
    std::size_t done = 0;
    for (auto stretch : text.stretches()) {
        while (stretch.length > 0) {
            if (control.stopRequested()) {
                return {Status::success(), true};
            }
            auto const count = std::min(stretch.length, kBlockUnits);
            if (auto status = take(stretch.sub(0, count)); !status) {
                return {std::move(status), false};
            }
            stretch = stretch.sub(count, stretch.length - count);
            done += count;
            control.setUnitsDone(progress(done));
        }
    }
    return {Status::success(), false};
}

WrittenSnapshot writePlainText(const TextSnapshot& text, SaveFormat format, AtomicFile& file,
                               TaskControl& control) {
    auto const buffer = std::make_unique<char[]>(TextEncoder::kBytesPerUnit * kBlockUnits +
                                                 TextEncoder::kFinishBytes);
    TextEncoder encoder(format);
    auto const writeUpTo = [&](const char* end) {
        return file.write({buffer.get(), static_cast<std::size_t>(end - buffer.get())});
    };
    auto written = inBlocks(
        text, control, [](std::size_t done) { return done; },
        [&](const TextStretch& part) {
            // Bytes as they are, or by table: never widened to UTF-16 on the way. Saved as
            // Windows-1252, the scanned text is written straight from where it is kept.
            if (part.isBytes() && format == SaveFormat::AnsiText) {
                // A high surrogate waiting before them has no low one after it.
                if (auto status = writeUpTo(encoder.finish(buffer.get())); !status) {
                    return status;
                }
                return file.write({reinterpret_cast<const char*>(part.bytes), part.length});
            }
            return writeUpTo(
                part.isBytes()
                    ? encoder.encode(std::span<const std::uint8_t>(part.bytes, part.length),
                                     buffer.get())
                    : encoder.encode(std::u16string_view(part.units, part.length), buffer.get()));
        });
    if (!written.status || written.cancelled) {
        return written;
    }
    return {writeUpTo(encoder.finish(buffer.get())), false};
}

// content.xml is made a block at a time and deflated as it comes; the zip gives its sizes
// after the data, so one pass does, and memory stays a block, whatever the size.
WrittenSnapshot writeOpenDocument(const TextSnapshot& text, AtomicFile& file,
                                  TaskControl& control) {
    ZipWriter zip([&file](std::string_view bytes) { return file.write(bytes); });
    if (auto status = beginOpenDocument(zip, contentXmlSizeAtMost(text.size())); !status) {
        return {std::move(status), false};
    }
    std::string block;
    block.reserve(kBlockUnits * 4);
    ContentXml xml(block);
    std::unique_ptr<char16_t[]> decoded;
    auto made = inBlocks(
        text, control, [](std::size_t done) { return done; },
        [&](const TextStretch& part) {
            if (part.isBytes() && !decoded) {
                decoded = std::make_unique<char16_t[]>(kBlockUnits);
            }
            xml.add(part.isBytes()
                        ? std::u16string_view(decoded.get(),
                                              copyUtf16(part, decoded.get()) - decoded.get())
                        : std::u16string_view(part.units, part.length));
            auto status = zip.write(block);
            block.clear();
            return status;
        });
    if (!made.status || made.cancelled) {
        return made;
    }
    xml.finish();
    if (auto status = zip.write(block); !status) {
        return {std::move(status), false};
    }
    return {zip.finish(), false};
}

}  // namespace

std::size_t countUnsavable(const TextSnapshot& text, SaveFormat format) {
    UnsavableCounter counter(format);
    for (auto const& stretch : text.stretches()) {
        if (stretch.isBytes()) {
            counter.count(std::span<const std::uint8_t>(stretch.bytes, stretch.length));
        } else {
            counter.count(std::u16string_view(stretch.units, stretch.length));
        }
    }
    return counter.finish();
}

WrittenSnapshot writeSnapshot(const TextSnapshot& text, SaveFormat format, AtomicFile& file,
                              TaskControl& control) {
    try {
        if (format == SaveFormat::OpenDocument) {
            return writeOpenDocument(text, file, control);
        }
        return writePlainText(text, format, file, control);
    } catch (const std::bad_alloc&) {
        return {outOfMemory(), false};
    }
}

}  // namespace lumvex
