#pragma once

#include <QIcon>
#include <QProxyStyle>
#include <map>
#include <utility>

namespace lumvex {

// The application's style with one change: the icons of toolbar extension buttons are
// loaded once. Every menu bar asks for one when it is made, and decoding it anew cost
// more than the rest of a new document window.
class IconCachingStyle final : public QProxyStyle {
  public:
    // Wraps the style named `key`: the one the application runs with.
    explicit IconCachingStyle(const QString& key) : QProxyStyle(key) {}

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override;
    void polish(QApplication* application) override;

  private:
    mutable std::map<std::pair<StandardPixmap, Qt::LayoutDirection>, QIcon> cached;
};

// Puts an `IconCachingStyle` over the style the application has now.
void useIconCachingStyle();

}  // namespace lumvex
