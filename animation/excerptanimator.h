#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The animation state that the window owns. Lengths and positions count characters
// (grapheme clusters); positions are 1-based.
struct ExcerptState {
    // Characters of the text at the last ResetExcerpt, also when it was empty.
    qint32 inputLength = 0;
    // First centre character of the last non-empty text measured, and the ticks in one
    // cycle; 0 while no non-empty text has been measured.
    qint16 centrePos = 0;
    bool isEvenLength = false;
    // How far the excerpt reaches left of the centre; 0 <= excerptStep < centrePos once measured.
    qint16 excerptStep = 0;

    friend bool operator==(const ExcerptState &, const ExcerptState &) = default;
};

// Grows a centred excerpt of a text by one character at each end per tick, starting from the
// middle character (odd length) or the middle two (even length), until the whole text shows;
// the tick after that starts again from the middle.
class ExcerptAnimator {
public:
    // Measures the text and restarts the cycle; an empty text leaves the measurement as it was.
    void ResetExcerpt(const QString &inputText);

    // The excerpt of inputText for the current step; moves on to the next step. Before any
    // non-empty text has been measured there is no centre: it returns the empty text and
    // changes nothing.
    QString AdvanceExcerpt(const QString &inputText);
    // Where the excerpt that the last AdvanceExcerpt returned begins in the text it was given, in
    // that text's code units, so that a box showing it need not look for it; 0 with the empty
    // excerpt.
    qsizetype excerptStart() const { return lastStart; }

    const ExcerptState &state() const { return current; }

private:
    ExcerptState current;
    // The text of the last ResetExcerpt and where its characters end. The window ticks on the
    // text it measured, and cutting that one needs no second pass over its characters.
    QString measuredText;
    QList<qsizetype> measuredEnds;
    qsizetype lastStart = 0;
};
