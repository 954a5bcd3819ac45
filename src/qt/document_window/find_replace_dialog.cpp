/*
 * Builds the non-modal find and replace dialog: the needle and replacement fields, case and
 * whole-word options, a direction group and a vertical column of buttons. The buttons only emit
 * signals; the window handling them reads the current settings through request(). showFor switches
 * between finding and replacing by hiding or showing the replacement row and its two buttons, and
 * replacing() reads that state back. The find, replace and replace-all buttons are enabled only
 * while the needle is not empty.
 */
#include "qt/document_window/find_replace_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "qt/text_view/qt_character_classes.h"

namespace lumvex {

FindReplaceDialog::FindReplaceDialog(QWidget* parent)
    : QDialog(parent),
      needleEdit(new QLineEdit(this)),
      replacementLabel(new QLabel(QStringLiteral("&Ersetzen durch:"), this)),
      replacementEdit(new QLineEdit(this)),
      matchCase(new QCheckBox(QStringLiteral("&Groß-/Kleinschreibung beachten"), this)),
      wholeWords(new QCheckBox(QStringLiteral("&Nur ganze Wörter"), this)),
      upward(new QRadioButton(QStringLiteral("&Aufwärts"), this)),
      downward(new QRadioButton(QStringLiteral("A&bwärts"), this)),
      findButton(new QPushButton(QStringLiteral("&Weitersuchen"), this)),
      replaceButton(new QPushButton(QStringLiteral("E&rsetzen"), this)),
      replaceAllButton(new QPushButton(QStringLiteral("A&lle ersetzen"), this)),
      classes(makeQtCharacterClasses()) {
    needleEdit->setObjectName(QStringLiteral("needle"));
    replacementEdit->setObjectName(QStringLiteral("replacement"));
    matchCase->setObjectName(QStringLiteral("matchCase"));
    wholeWords->setObjectName(QStringLiteral("wholeWords"));
    upward->setObjectName(QStringLiteral("upward"));
    downward->setObjectName(QStringLiteral("downward"));
    // Down is the default, so a fresh request has backward false.
    downward->setChecked(true);

    auto* needleLabel = new QLabel(QStringLiteral("&Suchen nach:"), this);
    needleLabel->setBuddy(needleEdit);
    replacementLabel->setBuddy(replacementEdit);
    auto* fields = new QFormLayout;
    fields->addRow(needleLabel, needleEdit);
    fields->addRow(replacementLabel, replacementEdit);

    auto* direction = new QGroupBox(QStringLiteral("Richtung"), this);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(upward);
    directionLayout->addWidget(downward);

    auto* options = new QVBoxLayout;
    options->addWidget(matchCase);
    options->addWidget(wholeWords);
    auto* lower = new QHBoxLayout;
    lower->addLayout(options);
    lower->addWidget(direction);

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(lower);
    left->addStretch();

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->addButton(findButton, QDialogButtonBox::ActionRole);
    buttons->addButton(replaceButton, QDialogButtonBox::ActionRole);
    buttons->addButton(replaceAllButton, QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    // Makes Enter in the fields act as "Weitersuchen".
    findButton->setDefault(true);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(buttons);

    connect(findButton, &QPushButton::clicked, this, &FindReplaceDialog::findRequested);
    connect(replaceButton, &QPushButton::clicked, this, &FindReplaceDialog::replaceRequested);
    connect(replaceAllButton, &QPushButton::clicked, this, &FindReplaceDialog::replaceAllRequested);
    // "Schließen" only hides the dialog through reject; the object lives on and is shown again by
    // the window's next find or replace.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(needleEdit, &QLineEdit::textChanged, this, &FindReplaceDialog::updateButtons);
    // The window's keys for searching work here too, since the dialog has the focus.
    auto const addKeys = [this](const QKeySequence& keys, auto act) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, act);
        addAction(action);
    };
    // Ctrl+F and Ctrl+H pass an empty proposal, so they switch mode and keep the needle already
    // typed.
    addKeys(QKeySequence(Qt::Key_F3), [this] { emit repeatRequested(false); });
    addKeys(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { emit repeatRequested(true); });
    addKeys(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { showFor(false, {}); });
    addKeys(QKeySequence(Qt::CTRL | Qt::Key_H), [this] { showFor(true, {}); });
    // Non-modal, so the document stays usable while the dialog is open.
    setModal(false);
    // textChanged fires only on later edits, so the starting state is set here: with an empty
    // needle all three buttons are off.
    updateButtons();
}

void FindReplaceDialog::showFor(bool replacing, const QString& needle) {
    setWindowTitle(replacing ? QStringLiteral("Ersetzen") : QStringLiteral("Suchen"));
    for (QWidget* part :
         {static_cast<QWidget*>(replacementLabel), static_cast<QWidget*>(replacementEdit),
          static_cast<QWidget*>(replaceButton), static_cast<QWidget*>(replaceAllButton)}) {
        part->setVisible(replacing);
    }
    // An empty proposal leaves the previous needle in place.
    if (!needle.isEmpty()) {
        needleEdit->setText(needle);
    }
    // Hiding or showing the replacement row changes the size the dialog needs.
    adjustSize();
    show();
    raise();
    activateWindow();
    needleEdit->setFocus();
    // Selecting the needle lets typing replace it at once.
    needleEdit->selectAll();
}

FindReplaceDialog::~FindReplaceDialog() = default;

bool FindReplaceDialog::replacing() const {
    // isVisibleTo(this) rather than isVisible, so the answer follows the last showFor even while
    // the dialog itself is hidden.
    return replacementEdit->isVisibleTo(this);
}

SearchRequest FindReplaceDialog::request() const {
    SearchRequest request;
    request.needle = needleEdit->text();
    request.replacement = replacementEdit->text();
    request.options.matchCase = matchCase->isChecked();
    request.options.wholeWords = wholeWords->isChecked();
    request.options.backward = upward->isChecked();
    // The dialog owns the classes, so this pointer is valid only while the dialog lives.
    request.options.classes = classes.get();
    return request;
}

void FindReplaceDialog::updateButtons() {
    bool const any = !needleEdit->text().isEmpty();
    findButton->setEnabled(any);
    replaceButton->setEnabled(any);
    replaceAllButton->setEnabled(any);
}

}  // namespace lumvex
