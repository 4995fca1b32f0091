#pragma once

#include <QListWidget>

// A single-selection list whose selection always follows the current item: neither a
// Ctrl+click nor a Ctrl+arrow can leave the list with nothing, or something else, selected.
class SpeedList : public QListWidget {
    Q_OBJECT

public:
    explicit SpeedList(QWidget *parent);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex &index, const QEvent *event = nullptr) const override;
};
