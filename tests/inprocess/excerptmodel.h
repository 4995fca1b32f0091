#pragma once

#include "excerptanimator.h"

#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

// The excerpt rule once more, written as plainly as it reads and kept apart from the animator:
// the text is a list of whole characters, and step k shows positions centrePos - k through
// centrePos + k (odd length) or centrePos + k + 1 (even length), 1-based, cut at the text's end.
// The tests hold the animator to it.
struct ExcerptModel {
    int inputLength = 0;
    int centrePos = 0;
    bool isEvenLength = false;
    int excerptStep = 0;
    // Where the last excerpt begins in its text, in code units; 0 when it is empty.
    qsizetype excerptStart = 0;

    void reset(const QStringList &characters)
    {
        inputLength = static_cast<int>(characters.size());
        if (inputLength == 0)
            return;
        isEvenLength = inputLength % 2 == 0;
        centrePos = isEvenLength ? inputLength / 2 : inputLength / 2 + 1;
        excerptStep = 0;
    }

    // Before any non-empty text has been measured there is no centre: nothing shows and
    // nothing moves.
    QString advance(const QStringList &characters)
    {
        excerptStart = 0;
        if (centrePos == 0)
            return {};
        const int k = excerptStep;
        const int first = centrePos - k;
        const int last = isEvenLength ? centrePos + k + 1 : centrePos + k;
        QString excerpt;
        for (int position = first; position <= last; ++position) {
            if (position <= characters.size())
                excerpt += characters.at(position - 1);
        }
        if (!excerpt.isEmpty())
            excerptStart = characters.first(first - 1).join(QString()).size();
        excerptStep = (k + 1) % centrePos;
        return excerpt;
    }
};

// Empty when the animator's state is the model's, else both, for a failure message.
inline QString stateMismatch(const ExcerptState &state, const ExcerptModel &model)
{
    if (state.inputLength == model.inputLength && state.centrePos == model.centrePos
        && state.isEvenLength == model.isEvenLength && state.excerptStep == model.excerptStep)
        return {};
    return u"state {%1, %2, %3, %4}, the rule says {%5, %6, %7, %8}"_s.arg(state.inputLength)
        .arg(state.centrePos)
        .arg(state.isEvenLength)
        .arg(state.excerptStep)
        .arg(model.inputLength)
        .arg(model.centrePos)
        .arg(model.isEvenLength)
        .arg(model.excerptStep);
}
