#include "graphemes.h"

#include <QTextBoundaryFinder>
#include <QVarLengthArray>

namespace {

// The finder's working data takes one byte per UTF-16 code unit and one more. Kept on the stack
// for any text that the input box admits, so that a tick allocates nothing but its excerpt.
using FinderBuffer = QVarLengthArray<unsigned char, 256>;

} // namespace

namespace Graphemes {

qsizetype count(QStringView text)
{
    if (text.isEmpty())
        return 0;
    FinderBuffer buffer(text.size() + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text, buffer.data(), buffer.size());
    qsizetype characters = 0;
    while (finder.toNextBoundary() != -1)
        ++characters;
    return characters;
}

QString mid(QStringView text, qsizetype first, qsizetype count)
{
    if (text.isEmpty() || first < 0 || count <= 0)
        return {};
    FinderBuffer buffer(text.size() + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text, buffer.data(), buffer.size());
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
