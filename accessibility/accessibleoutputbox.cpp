#include "accessibleoutputbox.h"

QAccessible::State AccessibleOutputBox::state() const
{
    QAccessible::State state = AccessibleTextBox::state();
    state.readOnly = true;
    state.selectableText = true;
    return state;
}

QString AccessibleOutputBox::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return box()->text();
    return AccessibleTextBox::text(kind);
}
