#pragma once

#include <QListWidget>

// A single-selection list whose selection always follows the current item: neither a
// Ctrl+click nor a Ctrl+arrow can leave the list with nothing, or something else, selected.
// The other way round too: assistive technology selects an item without making it current, and
// the current item then moves to it.
class SpeedList : public QListWidget {
    Q_OBJECT

public:
    explicit SpeedList(QWidget *parent);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex &index, const QEvent *event = nullptr) const override;

private:
    void followSelection(const QItemSelection &selected);
};
