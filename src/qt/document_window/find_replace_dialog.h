#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "text/text_search.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumvex {

struct SearchRequest {
    QString needle;
    QString replacement;
    SearchOptions options;
};

// The one dialog for finding and replacing; it stays open beside the document and
// says through signals what the user asked for.
class FindReplaceDialog : public QDialog {
    Q_OBJECT

  public:
    explicit FindReplaceDialog(QWidget* parent);
    ~FindReplaceDialog() override;

    // Shows the dialog for finding alone or for replacing too, with `needle` proposed.
    void showFor(bool replacing, const QString& needle);
    bool replacing() const;
    SearchRequest request() const;

  signals:
    void findRequested();
    void replaceRequested();
    void replaceAllRequested();
    // F3 or Umschalt+F3 pressed in the dialog: search on down or up.
    void repeatRequested(bool backward);

  private:
    void updateButtons();

    QLineEdit* needleEdit;
    QLabel* replacementLabel;
    QLineEdit* replacementEdit;
    QCheckBox* matchCase;
    QCheckBox* wholeWords;
    QRadioButton* upward;
    QRadioButton* downward;
    QPushButton* findButton;
    QPushButton* replaceButton;
    QPushButton* replaceAllButton;
    std::unique_ptr<CharacterClasses> classes;
};

}  // namespace lumvex
