/*
 * Gathers the captions of a dialog's buttons, its labels with a buddy and its group boxes, each
 * with a setter. Whoever claims an access key first, ignoring case, keeps it. Each later caption
 * with the same key gets the first free letter or digit instead. Captions without a key are left
 * as they are.
 */
#include "qt/document_window/access_keys.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <functional>
#include <optional>
#include <vector>

namespace lumvex {
namespace {

// Where the access key's '&' stands in a caption ("&&" is a plain ampersand).
std::optional<qsizetype> accessKeyAt(const QString& caption) {
    // A trailing '&' is no key, as the loop stops before it. Example: in "Save && &Quit" the pair
    // is skipped and 8 is returned.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (caption[i + 1] != u'&') {
                return i;
            }
            ++i;
        }
    }
    return std::nullopt;
}

struct Caption {
    QString text;
    std::function<void(const QString&)> set;
};

}  // namespace

void giveUniqueAccessKeys(QWidget& dialog) {
    std::vector<Caption> captions;
    for (auto* button : dialog.findChildren<QAbstractButton*>()) {
        captions.push_back(
            {button->text(), [button](const QString& text) { button->setText(text); }});
    }
    for (auto* label : dialog.findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) {
            captions.push_back(
                {label->text(), [label](const QString& text) { label->setText(text); }});
        }
    }
    for (auto* box : dialog.findChildren<QGroupBox*>()) {
        captions.push_back({box->title(), [box](const QString& text) { box->setTitle(text); }});
    }
    QSet<QChar> taken;
    // Pointers into captions stay valid because the vector no longer grows.
    std::vector<Caption*> clashing;
    for (auto& caption : captions) {
        if (auto const at = accessKeyAt(caption.text)) {
            auto const key = caption.text[*at + 1].toLower();
            if (taken.contains(key)) {
                clashing.push_back(&caption);
            } else {
                taken.insert(key);
            }
        }
    }
    for (auto* caption : clashing) {
        auto plain = caption->text;
        // Only captions with a key were put in clashing, so the dereference has a value.
        plain.remove(*accessKeyAt(plain), 1);
        // If no letter or digit is free, the caption keeps its clashing key.
        for (qsizetype i = 0; i < plain.size(); ++i) {
            auto const key = plain[i].toLower();
            if (plain[i].isLetterOrNumber() && !taken.contains(key) &&
                (i == 0 || plain[i - 1] != u'&')) {
                taken.insert(key);
                caption->set(plain.left(i) + u'&' + plain.mid(i));
                break;
            }
        }
    }
}

}  // namespace lumvex
