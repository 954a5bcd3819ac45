#pragma once

#include <QFont>
#include <QString>
#include <cstddef>
#include <optional>

class QWidget;

#include "formats/save_name.h"
#include "formats/text_encoding.h"

namespace lumvex {

enum class SaveChoice { Save, Discard, Cancel };

// The questions a document window puts to its user; tests answer them without dialogs.
class DocumentDialogs {
  public:
    virtual ~DocumentDialogs() = default;
    virtual SaveChoice askSaveChanges(const QString& documentName) = 0;
    // `count` characters cannot be held by the chosen format: save anyway?
    virtual bool confirmLossySave(std::size_t count, SaveFormat format) = 0;
    virtual std::optional<SaveTarget> chooseSaveTarget(const SaveTarget& current) = 0;
    // A line number from 1 to `last`, proposing `current`.
    virtual std::optional<std::size_t> askLineNumber(std::size_t current, std::size_t last) = 0;
    virtual std::optional<QFont> chooseFont(const QFont& current) = 0;
    virtual void showError(const QString& message) = 0;
};

// The question before a save that replaces `count` characters (code points) that the
// format cannot hold.
QString lossySaveQuestion(std::size_t count, SaveFormat format);

// The platform's message boxes and file dialogs, parented to the document window.
class QtDocumentDialogs final : public DocumentDialogs {
  public:
    explicit QtDocumentDialogs(QWidget* owner) : owner(owner) {}

    SaveChoice askSaveChanges(const QString& documentName) override;
    bool confirmLossySave(std::size_t count, SaveFormat format) override;
    std::optional<SaveTarget> chooseSaveTarget(const SaveTarget& current) override;
    std::optional<std::size_t> askLineNumber(std::size_t current, std::size_t last) override;
    std::optional<QFont> chooseFont(const QFont& current) override;
    void showError(const QString& message) override;

  private:
    QWidget* owner;
};

}  // namespace lumvex
