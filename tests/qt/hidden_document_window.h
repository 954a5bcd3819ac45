#pragma once

#include <QApplication>

#include "qt/document_window/document_window.h"

namespace lumvex {

// The window of a document that a factory has just made: built and filled, not yet shown.
inline DocumentWindow* hiddenDocumentWindow() {
    DocumentWindow* found = nullptr;
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<DocumentWindow*>(widget);
            candidate && !candidate->isVisible()) {
            found = candidate;
        }
    }
    return found;
}

}  // namespace lumvex
