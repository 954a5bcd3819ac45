#pragma once

class QWidget;

namespace lumvex {

// Gives each button, labelled field and group box of a dialog an access key of its own:
// where a caption's key is taken already, the key moves to the caption's first letter
// that is still free. For Qt's own dialogs, whose translations give some keys twice.
void giveUniqueAccessKeys(QWidget& dialog);

}  // namespace lumvex
