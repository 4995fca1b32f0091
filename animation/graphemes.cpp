#include "graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

qsizetype count(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    while (finder.toNextBoundary() != -1)
        ++characters;
    return characters;
}

QString mid(QStringView text, qsizetype first, qsizetype count)
{
    if (text.isEmpty() || first < 0 || count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype begin = 0;
    for (qsizetype skipped = 0; skipped < first; ++skipped) {
        begin = finder.toNextBoundary();
        if (begin == -1 || begin == text.size())
            return {};
    }
    qsizetype end = begin;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        end = next;
    }
    return text.sliced(begin, end - begin).toString();
}

} // namespace Graphemes
