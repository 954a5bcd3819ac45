#pragma once

#include <QMenu>
#include <memory>

namespace lumvex {

class TextView;

// The view's context menu: each entry is enabled only where it would do something.
std::unique_ptr<QMenu> makeViewContextMenu(TextView& view);

}  // namespace lumvex
