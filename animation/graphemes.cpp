#include "graphemes.h"

#include <QTextBoundaryFinder>
#include <QVarLengthArray>

#include <algorithm>

namespace {

// Working space on the stack for any text the input box admits, so that a tick allocates
// nothing but the excerpt it returns; longer texts (a large paste) go to the heap.
constexpr qsizetype stackCodeUnits = 256;

// U+1F1E6 .. U+1F1FF, as UTF-16.
bool startsRegionalIndicator(QStringView text, qsizetype at)
{
    return at + 1 < text.size() && text[at].unicode() == 0xD83C && text[at + 1].unicode() >= 0xDDE6
        && text[at + 1].unicode() <= 0xDDFF;
}

// Calls visit(end) for the code-unit position where each character of text ends, in order.
template <typename Visit> void forEachEnd(QStringView text, Visit visit)
{
    if (text.isEmpty())
        return;

    // The finder's working data takes one byte per code unit and one more.
    QVarLengthArray<unsigned char, stackCodeUnits + 1> finderBuffer(text.size() + 1);
    QVarLengthArray<bool, stackCodeUnits + 1> isEnd(text.size() + 1);
    std::fill(isEnd.begin(), isEnd.end(), false);
    QTextBoundaryFinder finder(
        QTextBoundaryFinder::Grapheme, text, finderBuffer.data(), finderBuffer.size());
    for (qsizetype boundary = finder.toNextBoundary(); boundary != -1;
         boundary = finder.toNextBoundary()) {
        // Qt 6.4 breaks between the two halves of a surrogate pair where an emoji follows
        // Indic or Thai text; a character is at least a whole code point.
        isEnd[boundary] = boundary == text.size() || !text[boundary - 1].isHighSurrogate()
            || !text[boundary].isLowSurrogate();
    }

    // A flag is a pair of regional indicators, paired from the start of their run, and nothing
    // else decides between two of them. Qt 6.4 pairs them wrongly after an emoji, so the pairs
    // are set here.
    for (qsizetype at = 0; at < text.size();) {
        if (!startsRegionalIndicator(text, at)) {
            ++at;
            continue;
        }
        qsizetype indicators = 1;
        for (at += 2; startsRegionalIndicator(text, at); at += 2)
            isEnd[at] = ++indicators % 2 == 1;
    }

    for (qsizetype at = 1; at <= text.size(); ++at) {
        if (isEnd[at])
            visit(at);
    }
}

} // namespace

namespace Graphemes {

QList<qsizetype> ends(QStringView text)
{
    QList<qsizetype> positions;
    forEachEnd(text, [&positions](qsizetype end) { positions.append(end); });
    return positions;
}

qsizetype count(QStringView text)
{
    qsizetype characters = 0;
    forEachEnd(text, [&characters](qsizetype) { ++characters; });
    return characters;
}

QString mid(QStringView text, qsizetype first, qsizetype count)
{
    if (first < 0 || count <= 0)
        return {};
    qsizetype characters = 0;
    qsizetype begin = first == 0 ? 0 : -1;
    qsizetype end = -1;
    forEachEnd(text, [&](qsizetype characterEnd) {
        if (characters == first - 1)
            begin = characterEnd;
        if (characters >= first && characters < first + count)
            end = characterEnd;
        ++characters;
    });
    if (begin < 0 || end < 0)
        return {};
    return text.sliced(begin, end - begin).toString();
}

} // namespace Graphemes
