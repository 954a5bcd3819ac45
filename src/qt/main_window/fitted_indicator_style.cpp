/*
 * Wraps the application's base style so that a check box indicator taller than its box shrinks to
 * a centred square that fits the box.
 */
#include "qt/main_window/fitted_indicator_style.h"

#include <QApplication>
#include <QStyleOption>
#include <algorithm>

namespace lumvex {
namespace {

// The name of the style underneath any proxies the application has put over it.
QString applicationStyleName() {
    QStyle* style = QApplication::style();
    // Descends through any stacked proxies to the style they finally wrap.
    while (auto* proxy = qobject_cast<QProxyStyle*>(style)) {
        style = proxy->baseStyle();
    }
    return style->name();
}

}  // namespace

FittedIndicatorStyle::FittedIndicatorStyle() : QProxyStyle(applicationStyleName()) {}

QRect FittedIndicatorStyle::subElementRect(SubElement element, const QStyleOption* option,
                                           const QWidget* widget) const {
    auto place = QProxyStyle::subElementRect(element, option, widget);
    if (element != SE_CheckBoxIndicator || option == nullptr ||
        place.height() <= option->rect.height()) {
        return place;
    }
    // E.g. a 12×16 indicator in a 14-high box: side min(12, 14) = 12, top at rect.y + 1.
    auto const side = std::min(place.width(), option->rect.height());
    return {place.x(), option->rect.y() + (option->rect.height() - side) / 2, side, side};
}

}  // namespace lumvex
