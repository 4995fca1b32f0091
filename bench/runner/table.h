#pragma once

#include "figures.h"

#include <QList>
#include <QString>

struct Row {
    Figures::Figure figure;
    QString label;
    QList<double> ostrevan;
    QList<double> floor;

    explicit Row(const Figures::Figure &figure, const QString &detail = {})
        : figure(figure),
          label(QString::fromUtf8(figure.label).replace(QStringLiteral("%1"), detail))
    {
    }
    void add(bool isOstrevan, double value) { (isOstrevan ? ostrevan : floor).append(value); }
};

struct Section {
    QString title;
    QString floor; // what the floor of this section is
    QList<Row> rows;

    // One run's figures, in the order of the rows.
    void add(bool isOstrevan, const QList<double> &values)
    {
        for (qsizetype row = 0; row < values.size(); ++row)
            rows[row].add(isOstrevan, values[row]);
    }
};

double median(QList<double> values);

enum class Form { Terminal, Markdown };
// On a terminal, in columns that fit into 100 characters; a quick run leaves out the verdicts.
QString table(const QList<Section> &sections, Form form, bool verdicts);
// A paragraph of prose, wrapped to 100 columns on a terminal.
QString paragraph(const QString &text, Form form);
// "1 run", "5 runs"
QString runCount(int runs);
