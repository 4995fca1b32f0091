#pragma once

#include <QObject>

class QAbstractItemView;

// Entering an item view, a screen reader should land on its current item (the chosen speed). Qt
// reports the view itself as what took the focus; this tells assistive technology of the
// current item after it. (Newer Orca looks for the focused item of a list by itself; Orca 43
// says nothing of it.)
class FocusedItemReport : public QObject {
public:
    explicit FocusedItemReport(QAbstractItemView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void report();

    QAbstractItemView *view;
};
