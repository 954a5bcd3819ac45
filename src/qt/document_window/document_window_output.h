#pragma once

#include <QPointer>
#include <QString>

#include "io/output_document.h"
#include "qt/document_window/document_window.h"
#include "text/text_builder.h"

namespace lumvex {

// One scan's hold on its document window. Until the reveal the window is hidden and
// owned here, so a scan that ends early takes it along; once shown it belongs to the user.
// The text is loaded here and handed to the window at the reveal.
class DocumentWindowOutput final : public OutputDocument {
  public:
    explicit DocumentWindowOutput(DocumentWindow* window);
    ~DocumentWindowOutput() override;
    DocumentWindowOutput(const DocumentWindowOutput&) = delete;
    DocumentWindowOutput& operator=(const DocumentWindowOutput&) = delete;

    Status append(std::u16string_view text) override;
    std::span<char16_t> roomAtEnd(std::size_t count) override;
    Status appendWritten(std::size_t written) override;
    void expectMore(std::size_t units) override;
    // The scanned text is kept as its bytes: one byte a character.
    std::span<std::uint8_t> byteRoomAtEnd(std::size_t count) override;
    Status appendWrittenBytes(std::size_t written) override;
    void expectMoreBytes(std::size_t bytes) override;
    Status reveal() override;
    void showNote(const std::string& text) override;
    void setSource(const std::filesystem::path& file) override;
    void offerSalvage(std::function<void()> salvage) override;

  private:
    Status takesText() const;

    QPointer<DocumentWindow> window;
    TextBuilder loading;  // the document's text until the reveal
    bool filled = false;  // the scan put text in
    bool revealed = false;
};

// A document factory that does its slow part while the program is idle: `prepareNext`
// builds the next document ahead, so that `createDocument` only hands it over.
class PreparingDocumentFactory : public DocumentFactory {
  public:
    virtual void prepareNext() = 0;
    // Lets go of the document built ahead, as when the program ends.
    virtual void dropPrepared() = 0;
};

// `WordDokuAnlegen` for our own word processor: "Dokument1", "Dokument2", … each a new
// hidden window, whose text starts with one empty paragraph.
class DocumentWindowFactory final : public PreparingDocumentFactory {
  public:
    DocumentWindowFactory();
    ~DocumentWindowFactory() override;
    DocumentWindowFactory(const DocumentWindowFactory&) = delete;
    DocumentWindowFactory& operator=(const DocumentWindowFactory&) = delete;

    CreatedDocument createDocument() override;

    // Builds the next document's window ahead of time, hidden and laid out, so that
    // `createDocument` only hands it over. For when the program is idle.
    void prepareNext() override;
    void dropPrepared() override;
    // The window built ahead, if there is one: not a document until handed over.
    DocumentWindow* preparedWindow() const { return prepared.data(); }

  private:
    QPointer<DocumentWindow> prepared;
    int created = 0;
};

}  // namespace lumvex
