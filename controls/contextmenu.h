#pragma once

class QContextMenuEvent;
class QMenu;

namespace ContextMenu {

// Shows a box's context menu for the event that asked for it, deleted once it closes. Each
// item's shortcut is its action's shortcut rather than text after a tab in its caption, as Qt's
// own line edit menus write it: a screen reader reads the caption as the item's name, the tab in
// it too, and reads the shortcut as the item's accelerator. A menu that the keyboard opens
// (Shift+F10, the Menu key) comes up with its first item that can be chosen current, as desktop
// menus do, so that a screen reader announces the menu and that item at once.
void open(QMenu *menu, const QContextMenuEvent *event);

} // namespace ContextMenu
