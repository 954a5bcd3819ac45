#pragma once

class QFileDialog;

namespace lumvex {

// Sizes the detail columns of Qt's own file dialog (size, type, date) to what they show,
// so that „101 Bytes“ is not cut to „101…tes“; the name takes the rest. Native dialogs
// are left as they are.
void fitFileDialogColumns(QFileDialog& dialog);

}  // namespace lumvex
