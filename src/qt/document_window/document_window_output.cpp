/*
 * Collects a scan's text into a loading buffer for a hidden document window and hands it over in a
 * single `reveal`. Until that reveal, this output owns the window and deletes it in its
 * destructor. Every text-taking call checks `takesText` first, so text is refused once the window
 * pointer is null or the text has been revealed. Allocation failures become `DocumentFailed`
 * errors, or empty spans that let the scan fall back to `append`. The factory names windows by a
 * running count and can keep one laid-out window ready for the next `createDocument`.
 */
#include "qt/document_window/document_window_output.h"

#include <QFile>
#include <new>

#include "qt/text_view/text_view.h"

namespace lumvex {
namespace {

Status windowGone() {
    return Error{ErrorCode::DocumentFailed, {}, "Das Dokumentfenster ist nicht mehr vorhanden."};
}

Status outOfMemory() {
    return Error{
        ErrorCode::DocumentFailed, {}, "Für den Text ist nicht genug Arbeitsspeicher frei."};
}

}  // namespace

// `filled` stays false for this paragraph, so a scan that adds nothing reveals with `scannedText`
// false.
DocumentWindowOutput::DocumentWindowOutput(DocumentWindow* window) : window(window) {
    // The empty first paragraph, as a new word-processor document has it.
    loading.append(u"\n");
}

DocumentWindowOutput::~DocumentWindowOutput() {
    // A window that was never revealed is never shown, so it is deleted here. A revealed window
    // deletes itself when the user closes it.
    if (!revealed) {
        delete window.data();
    }
}

// The text goes to the window with the reveal: nothing more can follow it.
Status DocumentWindowOutput::takesText() const {
    if (!window) {
        return windowGone();
    }
    if (revealed) {
        return Error{ErrorCode::DocumentFailed, {}, "Das Dokument ist bereits fertig."};
    }
    return Status::success();
}

Status DocumentWindowOutput::append(std::u16string_view more) {
    if (auto status = takesText(); !status) {
        return status;
    }
    try {
        loading.append(more);
        // Once a non-empty chunk arrives, `filled` stays true.
        filled = filled || !more.empty();
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
    return Status::success();
}

// An empty span means either refused or no memory.
std::span<char16_t> DocumentWindowOutput::roomAtEnd(std::size_t count) {
    if (!takesText()) {
        return {};
    }
    try {
        return loading.room(count);
    } catch (const std::bad_alloc&) {
        return {};  // the scan falls back to `append`, which reports it
    }
}

Status DocumentWindowOutput::appendWritten(std::size_t written) {
    if (auto status = takesText(); !status) {
        return status;
    }
    try {
        loading.appendWritten(written);
        filled = filled || written > 0;
    } catch (const std::bad_alloc&) {
        return outOfMemory();  // the line index could not grow; the document is discarded
    }
    return Status::success();
}

void DocumentWindowOutput::expectMore(std::size_t units) {
    // Only a size hint, which is skipped silently when text is refused.
    if (takesText()) {
        loading.reserveMore(units);
    }
}

std::span<std::uint8_t> DocumentWindowOutput::byteRoomAtEnd(std::size_t count) {
    if (!takesText()) {
        return {};
    }
    try {
        return loading.byteRoom(count);
    } catch (const std::bad_alloc&) {
        return {};  // the scan falls back to UTF-16 and `append`, which reports it
    }
}

Status DocumentWindowOutput::appendWrittenBytes(std::size_t written) {
    if (auto status = takesText(); !status) {
        return status;
    }
    try {
        loading.appendWrittenBytes(written);
        filled = filled || written > 0;
    } catch (const std::bad_alloc&) {
        return outOfMemory();  // the line index could not grow; the document is discarded
    }
    return Status::success();
}

void DocumentWindowOutput::expectMoreBytes(std::size_t bytes) {
    if (takesText()) {
        loading.reserveMore(bytes, TextStore::Kind::Bytes);
    }
}

Status DocumentWindowOutput::reveal() {
    if (auto status = takesText(); !status) {
        return status;
    }
    // Setting this first makes any later text call or second reveal fail. It also keeps the
    // destructor from deleting the now-visible window.
    revealed = true;
    // The buffer is consumed and moved into the window, together with whether any real text
    // arrived.
    window->reveal(std::move(loading).finish(), filled);
    return Status::success();
}

void DocumentWindowOutput::setSource(const std::filesystem::path& file) {
    if (window) {
        window->setSourceFile(QFile::decodeName(QByteArray::fromStdString(file.string())));
    }
}

void DocumentWindowOutput::showNote(const std::string& text) {
    if (window) {
        window->showScanNote(QString::fromStdString(text));
    }
}

void DocumentWindowOutput::offerSalvage(std::function<void()> salvage) {
    if (window) {
        window->offerSalvage(std::move(salvage));
    }
}

namespace {

DocumentWindow* newWindow(int number) {
    return new DocumentWindow(QStringLiteral("Dokument%1").arg(number));
}

}  // namespace

DocumentWindowFactory::DocumentWindowFactory() = default;

DocumentWindowFactory::~DocumentWindowFactory() {
    dropPrepared();
}

CreatedDocument DocumentWindowFactory::createDocument() {
    // The prepared window was named `created + 1` when it was made, and `created` only changes
    // here, so its name still fits. For example, after two documents, `prepareNext` makes
    // "Dokument3", and taking it raises `created` to 3.
    DocumentWindow* window = prepared ? prepared.data() : newWindow(created + 1);
    // Ownership passes to the new output, so the factory no longer deletes this window.
    prepared = nullptr;
    ++created;
    return {std::make_unique<DocumentWindowOutput>(window), Status::success()};
}

void DocumentWindowFactory::prepareNext() {
    if (!prepared) {
        prepared = newWindow(created + 1);
        prepared->prepareLayout();
    }
}

void DocumentWindowFactory::dropPrepared() {
    // Deleting a null pointer does nothing, so this holds whether or not a window was prepared.
    delete prepared.data();
}

}  // namespace lumvex
