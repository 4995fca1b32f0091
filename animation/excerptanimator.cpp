#include "excerptanimator.h"

#include "graphemes.h"

#include <limits>

namespace {

// The whole characters first .. first + count - 1 (0-based) of text, whose characters end at
// ends; as Graphemes::mid.
QString cut(const QString &text, const QList<qsizetype> &ends, qsizetype first, qsizetype count)
{
    if (first < 0 || count <= 0 || first >= ends.size())
        return {};
    const qsizetype begin = first == 0 ? 0 : ends[first - 1];
    const qsizetype end = ends[qMin(first + count, ends.size()) - 1];
    return text.sliced(begin, end - begin);
}

} // namespace

void ExcerptAnimator::ResetExcerpt(const QString &inputText)
{
    measuredText = inputText;
    measuredEnds = Graphemes::ends(inputText);
    const qsizetype length = measuredEnds.size();
    current.inputLength
        = static_cast<qint32>(qMin<qsizetype>(length, std::numeric_limits<qint32>::max()));
    if (current.inputLength <= 0)
        return;

    // The window admits 35 characters; a text whose centre would not fit the 16-bit position
    // is not measured rather than wrapped to a negative centre.
    const qint32 centre
        = current.inputLength % 2 == 0 ? current.inputLength / 2 : current.inputLength / 2 + 1;
    if (centre > std::numeric_limits<qint16>::max())
        return;

    current.isEvenLength = current.inputLength % 2 == 0;
    current.centrePos = static_cast<qint16>(centre);
    current.excerptStep = 0;
}

QString ExcerptAnimator::AdvanceExcerpt(const QString &inputText)
{
    if (current.centrePos < 1)
        return {};

    const int start = current.centrePos - current.excerptStep;
    const int count = 2 * current.excerptStep + (current.isEvenLength ? 2 : 1);
    const QString excerpt = inputText == measuredText
        ? cut(inputText, measuredEnds, start - 1, count)
        : Graphemes::mid(inputText, start - 1, count);
    current.excerptStep = static_cast<qint16>((current.excerptStep + 1) % current.centrePos);
    return excerpt;
}
