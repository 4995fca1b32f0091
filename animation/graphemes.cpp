#include "graphemes.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace {

// U+1F1E6 .. U+1F1FF, as UTF-16.
bool startsRegionalIndicator(QStringView text, qsizetype at)
{
    return at + 1 < text.size() && text[at].unicode() == 0xD83C && text[at + 1].unicode() >= 0xDDE6
        && text[at + 1].unicode() <= 0xDDFF;
}

} // namespace

namespace Graphemes {

QList<qsizetype> ends(QStringView text)
{
    QList<qsizetype> positions;
    if (text.isEmpty())
        return positions;

    std::vector<bool> isEnd(text.size() + 1, false);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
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
            positions.append(at);
    }
    return positions;
}

qsizetype count(QStringView text)
{
    return ends(text).size();
}

QString mid(QStringView text, qsizetype first, qsizetype count)
{
    if (first < 0 || count <= 0)
        return {};
    const QList<qsizetype> characterEnds = ends(text);
    if (first >= characterEnds.size())
        return {};
    const qsizetype begin = first == 0 ? 0 : characterEnds[first - 1];
    const qsizetype end = characterEnds[std::min(first + count, characterEnds.size()) - 1];
    return text.sliced(begin, end - begin).toString();
}

} // namespace Graphemes
