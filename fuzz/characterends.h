#pragma once

#include <QList>
#include <QString>

// Where the characters of text end, in code units, found apart from the animator: by an ICU
// character break iterator of the fuzzer's own, set on the text as plain UTF-16 and walked from
// the end of the text backwards.
QList<qsizetype> characterEnds(const QString &text);
