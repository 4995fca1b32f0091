#include "speedlist.h"

SpeedList::SpeedList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this](const QItemSelection &selected) { followSelection(selected); });
}

void SpeedList::followSelection(const QItemSelection &selected)
{
    QItemSelectionModel *selection = selectionModel();
    if (!selected.isEmpty()) {
        const QModelIndex chosen = selected.indexes().constFirst();
        if (chosen != currentIndex() || selection->selectedIndexes().size() > 1)
            selection->setCurrentIndex(
                chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else if (!selection->hasSelection() && currentIndex().isValid()) {
        selection->select(
            currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}
