#pragma once

#include <QProxyStyle>

namespace lumvex {

// The application's style for check boxes whose given height is less than the style's
// indicator: the indicator shrinks to a square that fits the box, so it is drawn whole
// instead of losing its lower edge. Boxes tall enough keep the style's own indicator.
class FittedIndicatorStyle final : public QProxyStyle {
  public:
    // Wraps a new instance of the style the application runs with.
    FittedIndicatorStyle();

    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
};

}  // namespace lumvex
