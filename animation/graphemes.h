#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Everything the program counts is a character as a reader sees it: an extended grapheme
// cluster, as the Unicode version of the ICU the program is built with defines it. A letter
// with its combining accents, an emoji with its modifiers or joiners and a flag are each one
// character, and these helpers never cut one apart.
namespace Graphemes {

qsizetype count(QStringView text);

// Where each character of text ends, in code units, in order; the last is text.size().
QList<qsizetype> ends(QStringView text);

// The code units [begin, end) of a text.
struct Span {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// Where the whole characters first .. first + count - 1 (0-based) of a text lie, for a text whose
// characters end at characterEnds (as ends() finds them), cut short at its end; empty, at 0, when
// first lies beyond the last character.
Span span(const QList<qsizetype> &characterEnds, qsizetype first, qsizetype count);

// The code units of text that cut spans.
QString sliced(QStringView text, Span cut);

} // namespace Graphemes
