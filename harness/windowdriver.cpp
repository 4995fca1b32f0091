#include "windowdriver.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

WindowControls::WindowControls(const QWidget &window)
    : input(window.findChild<QLineEdit *>(u"Text2(0)"_s)),
      output(window.findChild<OutputBox *>(u"Text2(1)"_s)),
      start(window.findChild<QPushButton *>(u"Command1(0)"_s)),
      stop(window.findChild<QPushButton *>(u"Command1(1)"_s)),
      list(window.findChild<QListWidget *>(u"List1"_s)),
      assignment(window.findChild<QPlainTextEdit *>(u"Text1(0)"_s)),
      spare(window.findChild<QPlainTextEdit *>(u"Text1(1)"_s)),
      timer(window.findChild<QTimer *>(u"Timer1"_s))
{
}

QString WindowControls::missing() const
{
    QStringList names;
    const auto check = [&names](const void *control, const QString &name) {
        if (!control)
            names << name;
    };
    check(input, u"Text2(0)"_s);
    check(output, u"Text2(1)"_s);
    check(start, u"Command1(0)"_s);
    check(stop, u"Command1(1)"_s);
    check(list, u"List1"_s);
    check(assignment, u"Text1(0)"_s);
    check(spare, u"Text1(1)"_s);
    check(timer, u"Timer1"_s);
    return names.join(u", "_s);
}

void WindowControls::clickSpeed(int row) const
{
    QListWidgetItem *item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

namespace WindowDriver {

void type(QWidget *widget, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        commit(widget, text.mid(i, units));
        i += units - 1;
    }
}

void commit(QWidget *widget, const QString &text)
{
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text, Qt::NoModifier);
}

} // namespace WindowDriver
