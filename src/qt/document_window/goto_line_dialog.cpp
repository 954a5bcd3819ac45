/*
 * Asks for a line number with a spin box in German number format, preset to the current line and
 * limited to 1 through the last line; line() reads the spin box's value back.
 */
#include "qt/document_window/goto_line_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace lumvex {

GotoLineDialog::GotoLineDialog(QWidget* parent, std::size_t current, std::size_t last)
    : QDialog(parent), number(new QSpinBox(this)) {
    QLocale const german(QLocale::German, QLocale::Germany);
    number->setLocale(german);
    setWindowTitle(QStringLiteral("Gehe zu Zeile"));
    // A spin box counts in int; documents with more lines are beyond what memory holds.
    auto const top = static_cast<int>(std::min<std::size_t>(last, INT_MAX));
    // A document reporting no lines still gets the range 1 to 1.
    number->setRange(1, std::max(1, top));
    // QSpinBox clamps a value outside its range, so a current line past `last` shows as the last
    // line.
    number->setValue(static_cast<int>(std::min<std::size_t>(current, INT_MAX)));
    // Large numbers show grouped, e.g. 12.345.
    number->setGroupSeparatorShown(true);
    number->selectAll();
    auto* label =
        new QLabel(QStringLiteral("&Zeilennummer (1 bis %1):").arg(german.toString(top)), this);
    label->setBuddy(number);
    auto* buttons = new QDialogButtonBox(this);
    // The default button, so Enter accepts.
    buttons->addButton(QStringLiteral("&Gehe zu"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(number);
    layout->addWidget(buttons);
}

std::size_t GotoLineDialog::line() const {
    return static_cast<std::size_t>(number->value());
}

}  // namespace lumvex
