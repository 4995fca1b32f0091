#pragma once

#include <QListWidget>

// A single-selection list that is never left without a selection and whose selection always
// follows the current item. Whatever empties the selection (a Ctrl+click or Ctrl+Space on the
// selected item, or a caller from outside) finds the current item selected again at once; and
// when assistive technology selects an item without making it current, the current item moves
// to it.
class SpeedList : public QListWidget {
    Q_OBJECT

public:
    explicit SpeedList(QWidget *parent);

private:
    void followSelection(const QItemSelection &selected);
};
