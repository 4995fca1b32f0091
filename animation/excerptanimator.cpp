#include "excerptanimator.h"

#include "graphemes.h"

#include <limits>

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
    lastStart = 0;
    if (current.centrePos < 1)
        return {};

    const int start = current.centrePos - current.excerptStep;
    const int count = 2 * current.excerptStep + (current.isEvenLength ? 2 : 1);
    const QList<qsizetype> ends
        = inputText == measuredText ? measuredEnds : Graphemes::ends(inputText);
    const Graphemes::Span cut = Graphemes::span(ends, start - 1, count);
    lastStart = cut.begin;
    const QString excerpt = Graphemes::sliced(inputText, cut);
    current.excerptStep = static_cast<qint16>((current.excerptStep + 1) % current.centrePos);
    return excerpt;
}
