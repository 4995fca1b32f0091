#pragma once

#include "graphemes.h"

#include <QStringList>

// The characters of a text as the program counts them, one entry each: its grapheme clusters.
inline QStringList charactersOf(const QString &text)
{
    QStringList characters;
    qsizetype begin = 0;
    for (const qsizetype end : Graphemes::ends(text)) {
        characters << text.sliced(begin, end - begin);
        begin = end;
    }
    return characters;
}
