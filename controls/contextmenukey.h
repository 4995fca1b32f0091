#pragma once

#include <QObject>

class QWidget;

// Shift+F10 opens a widget's context menu where its cursor stands, as the Menu key does: the key
// that every desktop offers for it, also on keyboards without a Menu key. Qt's widgets answer
// only the Menu key.
class ContextMenuKey : public QObject {
    Q_OBJECT

public:
    // From now on, for as long as the widget lives.
    static void install(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ContextMenuKey(QWidget *widget);
};
