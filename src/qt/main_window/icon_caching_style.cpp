#include "qt/main_window/icon_caching_style.h"

#include <QApplication>
#include <QStyleOption>

namespace lumvex {

QIcon IconCachingStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                     const QWidget* widget) const {
    if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton) {
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    // The arrows point the other way in right-to-left layouts.
    auto const direction = option != nullptr   ? option->direction
                           : widget != nullptr ? widget->layoutDirection()
                                               : QGuiApplication::layoutDirection();
    auto const key = std::make_pair(icon, direction);
    auto found = cached.find(key);
    if (found == cached.end()) {
        found = cached.emplace(key, QProxyStyle::standardIcon(icon, option, widget)).first;
    }
    return found->second;
}

// Whenever the style is applied to the application anew, icons are looked up anew too.
void IconCachingStyle::polish(QApplication* application) {
    cached.clear();
    QProxyStyle::polish(application);
}

void useIconCachingStyle() {
    QApplication::setStyle(new IconCachingStyle(QApplication::style()->name()));
}

}  // namespace lumvex
