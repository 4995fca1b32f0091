#include "itemviewselection.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

ItemViewSelection::ItemViewSelection(QAbstractItemView *view, QAccessibleInterface *table)
    : view(view), table(table)
{
}

void *ItemViewSelection::interface_cast([[maybe_unused]] QAccessible::InterfaceType type)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (type == QAccessible::SelectionInterface && isOffered())
        return static_cast<QAccessibleSelectionInterface *>(this);
#endif
    return nullptr;
}

bool ItemViewSelection::isOffered() const
{
    return view && table->tableInterface();
}

QModelIndex ItemViewSelection::indexOf(QAccessibleInterface *item) const
{
    QAccessibleTableInterface *cells = table->tableInterface();
    QAccessibleTableCellInterface *cell = item ? item->tableCellInterface() : nullptr;
    if (!view || !view->model() || !view->selectionModel() || !cells || !cell)
        return {};
    const int row = cell->rowIndex();
    const int column = cell->columnIndex();
    if (cells->cellAt(row, column) != item)
        return {};
    return view->model()->index(row, column, view->rootIndex());
}

namespace {

QItemSelectionModel::SelectionFlags whole(const QAbstractItemView &view)
{
    switch (view.selectionBehavior()) {
    case QAbstractItemView::SelectRows:
        return QItemSelectionModel::Rows;
    case QAbstractItemView::SelectColumns:
        return QItemSelectionModel::Columns;
    default:
        return QItemSelectionModel::NoUpdate;
    }
}

} // namespace

int ItemViewSelection::selectedItemCount() const
{
    return static_cast<int>(selectedItems().size());
}

QList<QAccessibleInterface *> ItemViewSelection::selectedItems() const
{
    QAccessibleTableInterface *cells = table->tableInterface();
    if (!view || !view->selectionModel() || !cells)
        return {};
    QModelIndexList selected = view->selectionModel()->selectedIndexes();
    std::sort(selected.begin(), selected.end());
    QList<QAccessibleInterface *> items;
    for (const QModelIndex &index : selected) {
        if (QAccessibleInterface *item = cells->cellAt(index.row(), index.column()))
            items.append(item);
    }
    return items;
}

bool ItemViewSelection::isSelected(QAccessibleInterface *item) const
{
    const QModelIndex index = indexOf(item);
    return index.isValid() && view->selectionModel()->isSelected(index);
}

bool ItemViewSelection::select(QAccessibleInterface *item)
{
    const QModelIndex index = indexOf(item);
    if (!index.isValid() || view->selectionMode() == QAbstractItemView::NoSelection
        || !(index.flags() & Qt::ItemIsSelectable) || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    const QItemSelectionModel::SelectionFlags add
        = view->selectionMode() == QAbstractItemView::SingleSelection
        ? QItemSelectionModel::ClearAndSelect
        : QItemSelectionModel::Select;
    view->selectionModel()->setCurrentIndex(index, add | whole(*view));
    return view->selectionModel()->isSelected(index);
}

bool ItemViewSelection::unselect(QAccessibleInterface *item)
{
    if (!isSelected(item))
        return false;
    const QModelIndex index = indexOf(item);
    view->selectionModel()->select(index, QItemSelectionModel::Deselect | whole(*view));
    return !view->selectionModel()->isSelected(index);
}

bool ItemViewSelection::selectAll()
{
    if (!view || !view->selectionModel()
        || view->selectionMode() == QAbstractItemView::SingleSelection
        || view->selectionMode() == QAbstractItemView::NoSelection)
        return false;
    view->selectAll();
    return true;
}

bool ItemViewSelection::clear()
{
    if (!view || !view->selectionModel())
        return false;
    view->clearSelection();
    return !view->selectionModel()->hasSelection();
}
