#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "base/error.h"

namespace lumvex {

// What a front end does with a document around its reading: where its text comes from,
// showing it, telling how the reading went, and offering the salvage mode.
class DocumentPresentation {
  public:
    virtual ~DocumentPresentation() = default;

    // Before the first append: the file the text comes from. A document that proposes a
    // place to save (its folder) keeps it; Word has no use for it.
    virtual void setSource(const std::filesystem::path& file) = 0;

    // Shows the document to the user: from then on it is the user's.
    virtual Status reveal() = 0;

    // After the reveal: a German line (UTF-8) on how the text came about, where the
    // document has a place for it, such as a status bar.
    virtual void showNote(const std::string& text) = 0;

    // After the note, when reading the file again in the salvage mode may find more: a
    // document that can offer it calls `salvage` when the user asks for it.
    virtual void offerSalvage(std::function<void()> salvage) = 0;
};

}  // namespace lumvex
