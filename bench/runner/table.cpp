#include "table.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using Figures::Target;

namespace {

constexpr qsizetype terminalWidth = 100;

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// The median, with the least and the greatest value where they differ from it.
QString spread(QList<double> values, int decimals)
{
    std::sort(values.begin(), values.end());
    const QString middle = number(median(values), decimals);
    if (values.front() == values.back())
        return middle;
    return middle + u" ("_s + number(values.front(), decimals) + u"–"_s
        + number(values.back(), decimals) + u")"_s;
}

QString yes(bool met)
{
    return met ? u"yes"_s : u"NO"_s;
}

// Figure, Ostrevan, floor, ratio, target and, where shown, the verdict: Ostrevan's, and the
// floor's in brackets where the target holds for the floor as well.
QStringList cells(const Row &row, bool verdicts)
{
    const double ostrevan = median(row.ostrevan);
    const double floor = median(row.floor);
    const double limit = row.figure.limit;
    QString target;
    QString met;
    switch (row.figure.target) {
    case Target::None:
        break;
    case Target::RatioAtMost:
        target = u"≤ "_s + number(limit, 2) + u"×"_s;
        met = yes(ostrevan <= limit * floor);
        break;
    case Target::MagnitudeAtMost:
        target = u"≤ "_s + number(limit, 1);
        met = yes(std::abs(ostrevan) <= limit) + u" ("_s + yes(std::abs(floor) <= limit) + u")"_s;
        break;
    case Target::ZeroOrFloor:
        target = u"≤ floor"_s;
        met = yes(ostrevan == 0 || ostrevan <= floor);
        break;
    }
    QStringList line { row.label, spread(row.ostrevan, row.figure.decimals),
        spread(row.floor, row.figure.decimals),
        row.figure.ratio && floor > 0 ? number(ostrevan / floor, 2) : QString(), target };
    if (verdicts)
        line.append(met);
    return line;
}

} // namespace

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString table(const QList<Section> &sections, Form form, bool verdicts)
{
    QStringList heading { u"Figure"_s, u"Ostrevan, median (min–max)"_s,
        u"Floor, median (min–max)"_s, u"Ratio"_s, u"Target"_s, u"Met"_s };
    heading.resize(verdicts ? 6 : 5);
    if (form == Form::Markdown) {
        QString text = u"| "_s + heading.join(u" | "_s) + u" |\n|"_s
            + u"---|"_s.repeated(heading.size()) + u"\n"_s;
        for (const Section &section : sections) {
            text += u"| **"_s + section.title + u"** — floor: "_s + section.floor
                + u" |"_s.repeated(heading.size()) + u"\n"_s;
            for (const Row &row : section.rows)
                text += u"| "_s + cells(row, verdicts).join(u" | "_s) + u" |\n"_s;
        }
        return text;
    }

    heading[0].clear();
    heading[1] = u"Ostrevan"_s;
    heading[2] = u"Floor"_s;
    QList<qsizetype> widths(heading.size(), 0);
    for (const Section &section : sections) {
        for (const Row &row : section.rows) {
            const QStringList line = cells(row, verdicts);
            for (qsizetype column = 0; column < line.size(); ++column)
                widths[column]
                    = std::max({ widths[column], line[column].size(), heading[column].size() });
        }
    }
    const auto layOut = [&widths](const QStringList &line) {
        QString text;
        for (qsizetype column = 0; column < line.size(); ++column)
            text += line[column].leftJustified(widths[column] + 2);
        while (text.endsWith(u' '))
            text.chop(1);
        return text + u"\n"_s;
    };
    QString text;
    for (const Section &section : sections) {
        text += u"\n"_s + paragraph(section.title, form)
            + paragraph(u"Floor: "_s + section.floor, form) + u"\n"_s + layOut(heading);
        for (const Row &row : section.rows)
            text += layOut(cells(row, verdicts));
    }
    return text;
}

QString paragraph(const QString &text, Form form)
{
    if (form == Form::Markdown)
        return text + u"\n"_s;
    QString wrapped;
    qsizetype lineStart = 0;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (wrapped.size() > lineStart
            && wrapped.size() - lineStart + 1 + word.size() > terminalWidth) {
            wrapped += u"\n"_s;
            lineStart = wrapped.size();
        } else if (wrapped.size() > lineStart) {
            wrapped += u" "_s;
        }
        wrapped += word;
    }
    return wrapped + u"\n"_s;
}

QString runCount(int runs)
{
    return runs == 1 ? u"1 run"_s : u"%1 runs"_s.arg(runs);
}
