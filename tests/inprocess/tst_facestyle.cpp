#include "facestyle.h"
#include "utf8locale.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// A window of the style's controls, one of which takes the focus away from the others.
class Stage {
public:
    Stage()
    {
        window.setStyle(&style);
        button = new QPushButton(u"Започни"_s, &window);
        box = new QLineEdit(u"0123456789"_s, &window);
        list = new QListWidget(&window);
        list->addItems({ u"100"_s, u"200"_s, u"300"_s });
        list->setCurrentRow(0);
        area = new QPlainTextEdit(u"Задание"_s, &window);
        elsewhere = new QLineEdit(&window);
        int top = 8;
        for (QWidget *control :
            std::initializer_list<QWidget *> { button, box, list, area, elsewhere }) {
            control->setGeometry(8, top, 160, control == list || control == area ? 61 : 25);
            top += control->height() + 8;
        }
        window.resize(176, top);
        for (QWidget *child : window.findChildren<QWidget *>())
            child->setStyle(&style);
        window.move(24, 24);
    }

    QWidget *control(const QString &name) const
    {
        const std::map<QString, QWidget *> controls { { u"button"_s, button }, { u"box"_s, box },
            { u"list"_s, list }, { u"area"_s, area } };
        return controls.at(name);
    }

    FaceStyle style;
    QWidget window;
    QPushButton *button;
    QLineEdit *box;
    QListWidget *list;
    QPlainTextEdit *area;
    QLineEdit *elsewhere;
};

// Logical pixels to device pixels, edges rounded.
QRect onDevice(const QRect &rect, qreal scale)
{
    return QRect(QPoint(qRound(rect.left() * scale), qRound(rect.top() * scale)),
        QPoint(qRound((rect.right() + 1) * scale) - 1, qRound((rect.bottom() + 1) * scale) - 1));
}

// The lengths of the runs of equal values, in order.
QList<int> runs(const QList<bool> &values)
{
    QList<int> lengths;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i == 0 || values.at(i) != values.at(i - 1))
            lengths << 0;
        ++lengths.last();
    }
    return lengths;
}

QString describe(const QList<int> &lengths)
{
    QStringList words;
    for (const int length : lengths)
        words << QString::number(length);
    return words.join(u' ');
}

} // namespace

class TestFaceStyle : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void dottedMarkHasLogicalDots_data();
    void dottedMarkHasLogicalDots();
    void frameMarkIsTwoLogicalPixels_data();
    void frameMarkIsTwoLogicalPixels();
};

void TestFaceStyle::dottedMarkHasLogicalDots_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("a button, around its caption") << u"button"_s;
    QTest::newRow("a list, around its current item") << u"list"_s;
}

// At any scale the dotted rectangle is where it is at 100 %, and each dot, and each gap between
// two, is one logical pixel: as many device pixels as the scale, rounded.
void TestFaceStyle::dottedMarkHasLogicalDots()
{
    QFETCH(QString, name);

    Stage stage;
    stage.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&stage.window));
    const qreal scale = stage.window.devicePixelRatioF();
    const int unit = std::max(1, qRound(scale));

    QWidget *control = stage.control(name);
    QWidget *painted = control;
    QRect mark = control->rect().adjusted(3, 3, -3, -3);
    if (control == stage.list) {
        painted = stage.list->viewport();
        mark = stage.list->visualItemRect(stage.list->currentItem());
    }
    stage.elsewhere->setFocus(Qt::TabFocusReason);
    const QImage without = painted->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    QVERIFY(control->hasFocus());
    const QImage with = painted->grab().toImage();
    QCOMPARE(with.size(), without.size());
    QCOMPARE(with.size(), painted->size() * scale);

    const auto changed = [&](int x, int y) { return with.pixel(x, y) != without.pixel(x, y); };
    QRect bounds;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (changed(x, y))
                bounds |= QRect(x, y, 1, 1);
    QCOMPARE(bounds, onDevice(mark, scale));

    // Along the top and the left edge, short of the far corner where the next edge's dots
    // begin, and across each: dots and gaps of one logical pixel.
    QList<bool> top, left;
    for (int x = bounds.left(); x <= bounds.right() - 2 * unit; ++x)
        top << changed(x, bounds.top());
    for (int y = bounds.top(); y <= bounds.bottom() - 2 * unit; ++y)
        left << changed(bounds.left(), y);
    for (const QList<bool> &edge : { top, left }) {
        QVERIFY(edge.constFirst());
        QList<int> lengths = runs(edge);
        const int last = lengths.takeLast();
        QVERIFY2(last <= unit
                && std::all_of(lengths.cbegin(), lengths.cend(),
                    [unit](int length) { return length == unit; }),
            qPrintable(u"runs %1, each should be %2"_s.arg(describe(runs(edge))).arg(unit)));
    }
    QList<bool> acrossTop, acrossLeft;
    for (int y = bounds.top(); y < bounds.top() + 2 * unit + 2; ++y)
        acrossTop << changed(bounds.left() + 2 * unit, y);
    for (int x = bounds.left(); x < bounds.left() + 2 * unit + 2; ++x)
        acrossLeft << changed(x, bounds.top() + 2 * unit);
    for (const QList<bool> &across : { acrossTop, acrossLeft })
        QVERIFY2(runs(across).constFirst() == unit && across.constFirst(),
            qPrintable(u"across the edge: %1"_s.arg(describe(runs(across)))));
}

void TestFaceStyle::frameMarkIsTwoLogicalPixels_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("a line box") << u"box"_s;
    QTest::newRow("a list") << u"list"_s;
    QTest::newRow("a text area") << u"area"_s;
}

// The frame in the selection colour is two logical pixels wide at the control's very edge, on
// every side, at any scale; without the focus there is none. A list's or text area's view covers
// what lies inside its frame.
void TestFaceStyle::frameMarkIsTwoLogicalPixels()
{
    QFETCH(QString, name);

    Stage stage;
    stage.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&stage.window));
    const qreal scale = stage.window.devicePixelRatioF();
    int width = std::max(1, qRound(2 * scale));
    QWidget *control = stage.control(name);
    if (const auto *scrollArea = qobject_cast<QAbstractScrollArea *>(control)) {
        const QRect view = scrollArea->viewport()->geometry();
        const int inset = std::min({ view.left(), view.top(), control->width() - 1 - view.right(),
            control->height() - 1 - view.bottom() });
        if (inset * scale != std::floor(inset * scale))
            QSKIP("the view begins inside a device pixel, which the toolkit rounds");
        width = std::min(width, qRound(inset * scale));
    }
    const QColor highlight = control->palette().color(QPalette::Highlight);

    // How far the frame reaches in from the middle of each side: the pixels that the focus turns
    // into the selection colour.
    const auto bands = [&](const QImage &without, const QImage &image) {
        const auto marked = [&](int x, int y) {
            return QColor(image.pixel(x, y)) == highlight
                && image.pixel(x, y) != without.pixel(x, y);
        };
        const int middleX = image.width() / 2;
        const int middleY = image.height() / 2;
        QList<bool> top, bottom, left, right;
        for (int inward = 0; inward < width + 2; ++inward) {
            top << marked(middleX, inward);
            bottom << marked(middleX, image.height() - 1 - inward);
            left << marked(inward, middleY);
            right << marked(image.width() - 1 - inward, middleY);
        }
        QStringList found;
        for (const QList<bool> &band : { top, bottom, left, right })
            found << (band.constFirst() ? QString::number(runs(band).constFirst()) : u"none"_s);
        return found.join(u", "_s);
    };

    stage.elsewhere->setFocus(Qt::TabFocusReason);
    const QImage without = control->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    QVERIFY(control->hasFocus());
    const QString expected = QString::number(width);
    QCOMPARE(bands(without, control->grab().toImage()), QStringList(4, expected).join(u", "_s));
}

QTEST_MAIN(TestFaceStyle)
#include "tst_facestyle.moc"
