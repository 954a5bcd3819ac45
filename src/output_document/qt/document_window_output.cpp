/*
 * Adapts DocumentWindow to the OutputDocument interface. append and reveal first check that the
 * window still exists and return a DocumentFailed error if not. The destructor deletes only a
 * window that was never revealed. The factory names windows Dokument1, Dokument2 and so on from
 * its counter.
 */
#include "output_document/qt/document_window_output.h"

namespace lumvex {
namespace {

Status windowGone() {
    return Error{ErrorCode::DocumentFailed, {}, "Das Dokumentfenster ist nicht mehr vorhanden."};
}

}  // namespace

DocumentWindowOutput::~DocumentWindowOutput() {
    if (!revealed) {
        delete window.data();
    }
}

Status DocumentWindowOutput::append(std::u16string_view text) {
    if (!window) {
        return windowGone();
    }
    window->appendWhileHidden(text);
    return Status::success();
}

Status DocumentWindowOutput::reveal() {
    if (!window) {
        return windowGone();
    }
    window->reveal();
    revealed = true;
    return Status::success();
}

CreatedDocument DocumentWindowFactory::createDocument() {
    // The pre-increment makes the first window "Dokument1".
    auto* window = new DocumentWindow(QStringLiteral("Dokument%1").arg(++created));
    // The empty first paragraph, as a new word-processor document has it.
    window->appendWhileHidden(u"\n");
    return {std::make_unique<DocumentWindowOutput>(window), Status::success()};
}

}  // namespace lumvex
