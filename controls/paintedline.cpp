#include "paintedline.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

void PaintedLine::layOut(const QString &text, const QFont &font, Qt::LayoutDirection direction,
    const QList<QTextLayout::FormatRange> &formats)
{
    QTextOption option;
    option.setTextDirection(direction);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    laid.setText(text);
    laid.setFont(font);
    laid.setFormats(formats);
    laid.setTextOption(option);
    laid.setCacheEnabled(true);
    laid.beginLayout();
    laid.createLine();
    laid.endLayout();
    at = {};
}

void PaintedLine::place(const QRect &contents, qreal x)
{
    const QFontMetrics metrics(laid.font());
    const int top = contents.y() + (contents.height() - metrics.height() + 1) / 2;
    at = QPointF(x, top + metrics.ascent() - qRound(line().ascent()));
}

qreal PaintedLine::width() const
{
    return line().isValid() ? line().naturalTextWidth() : 0;
}

qreal PaintedLine::advanceTo(int position) const
{
    return line().isValid() ? line().cursorToX(position) : 0;
}

QRect PaintedLine::characterBox(int offset) const
{
    const QTextLine line = this->line();
    if (!line.isValid())
        return {};
    offset = std::clamp(offset, 0, length());
    const int start = offset == length() || laid.isValidCursorPosition(offset)
        ? offset
        : laid.previousCursorPosition(offset);
    const int end = start == length() ? start : laid.nextCursorPosition(start);
    // Right to left, the character's start is its right edge.
    const qreal from = line.cursorToX(start);
    const qreal to = line.cursorToX(end);
    const int left = static_cast<int>(std::floor(at.x() + std::min(from, to)));
    const int right = static_cast<int>(std::ceil(at.x() + std::max(from, to)));
    const int top = static_cast<int>(std::floor(at.y() + line.y()));
    const int bottom = static_cast<int>(std::ceil(at.y() + line.y() + line.height()));
    return QRect(left, top, right - left, bottom - top);
}

int PaintedLine::characterAt(const QPointF &point) const
{
    const QTextLine line = this->line();
    if (!line.isValid() || laid.text().isEmpty())
        return -1;
    const QRectF painted = line.naturalTextRect().translated(at);
    if (point.x() < painted.left() || point.x() >= painted.right() || point.y() < painted.top()
        || point.y() >= painted.bottom())
        return -1;
    const int position = line.xToCursor(point.x() - at.x(), QTextLine::CursorOnCharacter);
    return position < length() ? position : laid.previousCursorPosition(length());
}

int PaintedLine::cursorAt(qreal x) const
{
    return line().isValid() ? line().xToCursor(x - at.x()) : 0;
}

QRect PaintedLine::cursorRect(int position) const
{
    const QTextLine line = this->line();
    if (!line.isValid())
        return {};
    const qreal x = at.x() + line.cursorToX(position);
    return QRectF(x, at.y() + line.y(), 1, line.height()).toAlignedRect();
}

int PaintedLine::nextCursorPosition(int position, QTextLayout::CursorMode mode) const
{
    return laid.nextCursorPosition(position, mode);
}

int PaintedLine::previousCursorPosition(int position, QTextLayout::CursorMode mode) const
{
    return laid.previousCursorPosition(position, mode);
}

void PaintedLine::draw(QPainter *painter, const QList<QTextLayout::FormatRange> &selections) const
{
    laid.draw(painter, at, selections);
}
