/*
 * Writes a text snapshot to an AtomicFile in the chosen save format, block by block, and counts
 * the characters a format cannot hold. writeSnapshot picks the path. Plain text goes through a
 * TextEncoder straight from the snapshot's stretches. An OpenDocument file is built whole in
 * memory and then cut into blocks. Between blocks, each path checks control.cancelled and stores
 * its progress in control.unitsDone, counted in text units. Running out of memory becomes a
 * DocumentFailed error rather than an exception.
 */
#include "output_document/snapshot_save.h"

#include <memory>
#include <new>
#include <string>

#include "output_document/open_document.h"
#include "output_document/text_encoder.h"

namespace lumvex {
namespace {

// Units encoded per write: a few megabytes of output, so a write costs far more than the
// call and a cancel waits a few milliseconds at most.
constexpr std::size_t kBlockUnits = std::size_t{1} << 20;

// The German message tells the user that there is not enough free memory to save. It carries no
// further detail.
Error outOfMemory() {
    return {ErrorCode::DocumentFailed, {}, "Zum Speichern ist nicht genug Arbeitsspeicher frei."};
}

WrittenSnapshot writePlainText(const TextSnapshot& text, SaveFormat format, AtomicFile& file,
                               SaveControl& control) {
    // One buffer serves every write: a full block at the encoder's most bytes per unit, plus room
    // for what finish() emits, so neither call can run past it.
    auto const buffer = std::make_unique<char[]>(TextEncoder::kBytesPerUnit * kBlockUnits +
                                                 TextEncoder::kFinishBytes);
    TextEncoder encoder(format);
    std::size_t done = 0;
    for (auto stretch : text.stretches()) {
        while (!stretch.empty()) {
            // A cancel returns success with the cancelled flag set, and the caller decides what
            // becomes of the partly written file.
            if (control.cancelled.load(std::memory_order_relaxed)) {
                return {Status::success(), true};
            }
            auto const part = stretch.substr(0, kBlockUnits);
            auto* const end = encoder.encode(part, buffer.get());
            if (auto status =
                    file.write({buffer.get(), static_cast<std::size_t>(end - buffer.get())});
                !status) {
                return {std::move(status), false};
            }
            stretch.remove_prefix(part.size());
            // done counts text units, the same units as the task's progress total, not bytes.
            done += part.size();
            control.unitsDone.store(done, std::memory_order_relaxed);
        }
    }
    // The encoder may still hold output after the last unit. This also runs for an empty snapshot.
    auto* const end = encoder.finish(buffer.get());
    if (auto status = file.write({buffer.get(), static_cast<std::size_t>(end - buffer.get())});
        !status) {
        return {std::move(status), false};
    }
    return {Status::success(), false};
}

// An OpenDocument file is a zip whose entry sizes come first, so it is made whole in
// memory and then written in blocks.
WrittenSnapshot writeOpenDocument(const TextSnapshot& text, AtomicFile& file,
                                  SaveControl& control) {
    std::string bytes;
    try {
        std::u16string joined;
        joined.reserve(text.size());
        for (auto const stretch : text.stretches()) {
            joined += stretch;
        }
        bytes = openDocumentFile(joined);
    } catch (const std::bad_alloc&) {
        return {outOfMemory(), false};
    }
    std::string_view rest = bytes;
    while (!rest.empty()) {
        if (control.cancelled.load(std::memory_order_relaxed)) {
            return {Status::success(), true};
        }
        // Each block is kBlockUnits * 2 bytes, the size of a block of UTF-16 units.
        auto const part = rest.substr(0, kBlockUnits * 2);
        if (auto status = file.write(part); !status) {
            return {std::move(status), false};
        }
        rest.remove_prefix(part.size());
        // Progress in units of the text, as far as the bytes written stand for them.
        auto const written = static_cast<double>(bytes.size() - rest.size()) / bytes.size();
        control.unitsDone.store(static_cast<std::size_t>(written * text.size()),
                                std::memory_order_relaxed);
    }
    return {Status::success(), false};
}

}  // namespace

std::size_t countUnsavable(const TextSnapshot& text, SaveFormat format) {
    UnsavableCounter counter(format);
    for (auto const stretch : text.stretches()) {
        counter.count(stretch);
    }
    return counter.finish();
}

WrittenSnapshot writeSnapshot(const TextSnapshot& text, SaveFormat format, AtomicFile& file,
                              SaveControl& control) {
    // This catches a bad_alloc from outside writeOpenDocument's own catch, such as the plain-text
    // buffer's allocation.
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
