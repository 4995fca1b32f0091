#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// Characters as a reader sees them, one entry each, from the scripts and kinds of text that
// people type into the program. No entry begins with a mark, a joiner or a modifier and none
// ends with a joiner, so a text made by joining entries has exactly one character per entry.
namespace CharacterSets {

using namespace Qt::StringLiterals;

inline QStringList split(QStringView letters)
{
    QStringList characters;
    for (const QChar letter : letters)
        characters << QString(letter);
    return characters;
}

inline QStringList ascii()
{
    QStringList characters;
    for (char16_t c = u' '; c <= u'~'; ++c)
        characters << QString(QChar(c));
    return characters;
}

inline QStringList cyrillic()
{
    return split(u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯабвгдежзийклмнопрстуфхцчшщъьюяЁёЇїЎў");
}

inline QStringList combiningAccents()
{
    return { u"е\u0301"_s, u"и\u0300"_s, u"a\u0308"_s, u"o\u0302\u0323"_s, u"у\u0306"_s,
        u"n\u0303"_s, u"ш\u0311\u0301"_s, u"ש\u05C1\u05B8"_s };
}

inline QStringList emoji()
{
    return {
        u"\U0001F600"_s, // grinning face
        u"\U0001F44D\U0001F3FD"_s, // thumbs up, medium skin tone
        u"\U0001F469\U0001F3FF\u200D\U0001F4BB"_s, // woman technologist, dark skin tone
        u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s, // family
        u"\U0001F3F3\uFE0F\u200D\U0001F308"_s, // rainbow flag
        u"\u2764\uFE0F"_s, // red heart, emoji presentation
        u"1\uFE0F\u20E3"_s, // keycap one
    };
}

inline QStringList flags()
{
    return { u"\U0001F1E7\U0001F1EC"_s, u"\U0001F1E9\U0001F1EA"_s, u"\U0001F1FA\U0001F1E6"_s,
        u"\U0001F1EF\U0001F1F5"_s };
}

inline QStringList rightToLeft()
{
    return split(u"אבגדהוזחטיכלמנסעפצקרשתابتثجحخدذرزسشصضطظعغفقكلمنهوي");
}

inline QStringList mixed()
{
    return ascii() + cyrillic() + combiningAccents() + emoji() + flags() + rightToLeft();
}

inline QStringList randomText(QRandomGenerator &random, const QStringList &pool, int length)
{
    QStringList characters;
    for (int i = 0; i < length; ++i)
        characters << pool.at(random.bounded(static_cast<int>(pool.size())));
    return characters;
}

} // namespace CharacterSets
