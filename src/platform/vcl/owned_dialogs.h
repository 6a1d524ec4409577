// Dialogs and message boxes opened while a main window lives belong to it: the window manager
// learns they are transient for it, and they carry its icon instead of a generic one.
#pragma once

class QWidget;

namespace vcl {

// Watches every top-level dialog as it is shown, for as long as `owner` lives. A dialog that
// already has an icon or a transient parent of its own keeps them.
void OwnDialogsShownWhileAlive(QWidget* owner);

// What the watch does to one dialog, just before its window is mapped.
void AttachDialogToOwner(QWidget* dialog, QWidget* owner);

}  // namespace vcl
