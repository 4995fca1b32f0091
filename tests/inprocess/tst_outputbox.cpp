#include "facestyle.h"
#include "outputbox.h"
#include "utf8locale.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString latin = u"Ostrevan shows a growing excerpt"_s;
const QString cyrillic = u"Съдържанието им, т.е. текстът"_s;
const QString emoji = u"\U0001F600\U0001F44D\U0001F3FD\U0001F1E7\U0001F1EC\u2764\uFE0F"
                      u"\U0001F469\u200D\U0001F4BB"_s;
const QString hebrew = u"שלום עולם, מה שלומך"_s;
const QString arabic = u"مرحبا بالعالم"_s;

QString repeated(const QString &text, int times)
{
    QStringList copies;
    for (int n = 0; n < times; ++n)
        copies << text;
    return copies.join(u' ');
}

// The box as the window has it: its size, font and style, filled with the window's colour
// behind its frame, on a parent of its own.
struct Scene {
    FaceStyle style;
    QWidget parent;
    OutputBox *box = new OutputBox(&parent);

    explicit Scene(bool filled = true)
    {
        parent.resize(400, 80);
        parent.setStyle(&style);
        box->setStyle(&style);
        box->setGeometry(64, 20, 305, 27);
        box->setFont(QFont(u"Times New Roman"_s, 12));
        box->setFocusPolicy(Qt::StrongFocus);
        if (filled) {
            box->setBackgroundRole(QPalette::Window);
            box->setAutoFillBackground(true);
        }
    }
    void show(const QString &text, Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        box->setMessageDirection(direction);
        box->setText(text);
    }

    // The box on its parent, as painted with its pictures and as painted afresh.
    QImage painted() { return parent.grab().toImage().convertToFormat(format); }
    QImage paintedAfresh()
    {
        box->setKeepsPictures(false);
        const QImage image = painted();
        box->setKeepsPictures(true);
        return image;
    }

    static constexpr QImage::Format format = QImage::Format_ARGB32_Premultiplied;
};

// Where two pictures differ, for the failure message.
QByteArray firstDifference(const QImage &seen, const QImage &expected)
{
    if (seen.size() != expected.size())
        return "the sizes differ";
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x)
            if (seen.pixel(x, y) != expected.pixel(x, y))
                return QByteArray("first at device pixel ") + QByteArray::number(x) + ","
                    + QByteArray::number(y) + ": " + QByteArray::number(seen.pixel(x, y), 16)
                    + " instead of " + QByteArray::number(expected.pixel(x, y), 16);
    return {};
}

#define COMPARE_PICTURES(seen, expected)                                                           \
    do {                                                                                           \
        const QImage seenImage = (seen);                                                           \
        const QImage expectedImage = (expected);                                                   \
        QVERIFY2(seenImage == expectedImage, firstDifference(seenImage, expectedImage));           \
    } while (false)

using Change = void (*)(Scene &);

} // namespace

Q_DECLARE_METATYPE(Change)

class TestOutputBox : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void keptPicturesLookAsPaintedAfresh_data();
    void keptPicturesLookAsPaintedAfresh();
    void aChangeOfLookDropsThePictures_data();
    void aChangeOfLookDropsThePictures();
    void aNewStyleSheetDropsThePictures_data();
    void aNewStyleSheetDropsThePictures();
    void offWholePixelsTheBoxPaintsAfresh_data();
    void offWholePixelsTheBoxPaintsAfresh();
    void picturesAreBounded();
    void aBoxTooLargeKeepsNone();
    void aBoxUnderOneDevicePixelKeepsNone();
    void anySelectionComesWithinTheText_data();
    void anySelectionComesWithinTheText();
};

void TestOutputBox::keptPicturesLookAsPaintedAfresh_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<bool>("filled");

    const auto ltr = Qt::LeftToRight;
    const auto rtl = Qt::RightToLeft;
    QTest::newRow("Latin") << latin << ltr << -1 << 0 << true;
    QTest::newRow("Cyrillic") << cyrillic << ltr << -1 << 0 << true;
    QTest::newRow("colour emoji") << emoji << ltr << -1 << 0 << true;
    QTest::newRow("Hebrew, right to left") << hebrew << rtl << -1 << 0 << true;
    QTest::newRow("Arabic, right to left") << arabic << rtl << -1 << 0 << true;
    QTest::newRow("Latin in a right-to-left message") << latin << rtl << -1 << 0 << true;
    QTest::newRow("Latin wider than the box") << repeated(latin, 3) << ltr << -1 << 0 << true;
    QTest::newRow("emoji wider than the box") << repeated(emoji, 6) << ltr << -1 << 0 << true;
    QTest::newRow("Hebrew wider than the box") << repeated(hebrew, 4) << rtl << -1 << 0 << true;
    QTest::newRow("Latin with a selection") << latin << ltr << 3 << 9 << true;
    QTest::newRow("emoji with a selection") << emoji << ltr << 2 << 4 << true;
    QTest::newRow("Hebrew with a selection") << hebrew << rtl << 5 << 6 << true;
    QTest::newRow("wider than the box, all selected")
        << repeated(cyrillic, 3) << ltr << 0 << int(repeated(cyrillic, 3).size()) << true;
    QTest::newRow("nothing") << QString() << ltr << -1 << 0 << true;
    QTest::newRow("Latin, on the parent's background") << latin << ltr << -1 << 0 << false;
    QTest::newRow("emoji with a selection, on the parent's background")
        << emoji << ltr << 2 << 4 << false;
}

// The first paint of a text paints its picture, the second copies the kept one; both must be
// what painting the box afresh gives, pixel for pixel.
void TestOutputBox::keptPicturesLookAsPaintedAfresh()
{
    QFETCH(QString, text);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(bool, filled);

    Scene scene(filled);
    scene.show(text, direction);
    if (selectionStart >= 0)
        scene.box->setSelection(selectionStart, selectionLength);
    const QImage afresh = scene.paintedAfresh();
    COMPARE_PICTURES(scene.painted(), afresh);
    QCOMPARE(scene.box->pictures().count(), 1);
    COMPARE_PICTURES(scene.painted(), afresh);
    QCOMPARE(scene.box->pictures().count(), 1);
}

void TestOutputBox::aChangeOfLookDropsThePictures_data()
{
    QTest::addColumn<Change>("change");

    QTest::newRow("font") << Change(
        [](Scene &scene) { scene.box->setFont(QFont(u"Times New Roman"_s, 14)); });
    QTest::newRow("font of the parent") << Change([](Scene &scene) {
        scene.parent.setFont(QFont(u"DejaVu Sans"_s, 12));
        scene.box->setFont(QFont());
    });
    QTest::newRow("text colour") << Change([](Scene &scene) {
        QPalette palette = scene.box->palette();
        palette.setColor(QPalette::Text, Qt::darkRed);
        scene.box->setPalette(palette);
    });
    QTest::newRow("background colour") << Change([](Scene &scene) {
        QPalette palette = scene.box->palette();
        palette.setColor(QPalette::Base, Qt::yellow);
        palette.setColor(QPalette::Window, Qt::cyan);
        scene.box->setPalette(palette);
    });
    QTest::newRow("selection colours") << Change([](Scene &scene) {
        QPalette palette = scene.box->palette();
        palette.setColor(QPalette::Highlight, Qt::darkGreen);
        palette.setColor(QPalette::HighlightedText, Qt::yellow);
        scene.box->setPalette(palette);
    });
    QTest::newRow("size") << Change([](Scene &scene) { scene.box->resize(200, 40); });
    QTest::newRow("message direction")
        << Change([](Scene &scene) { scene.box->setMessageDirection(Qt::RightToLeft); });
    QTest::newRow("margins") << Change(
        [](Scene &scene) { scene.box->setContentsMargins(30, 0, 0, 0); });
    QTest::newRow("disabled") << Change([](Scene &scene) { scene.box->setEnabled(false); });
    QTest::newRow("focused") << Change([](Scene &scene) {
        scene.parent.show();
        scene.parent.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&scene.parent));
        scene.box->setFocus(Qt::TabFocusReason);
        QVERIFY(scene.box->hasFocus());
    });
    QTest::newRow("no fill behind the frame")
        << Change([](Scene &scene) { scene.box->setAutoFillBackground(false); });
    QTest::newRow("style") << Change(
        [](Scene &scene) { scene.box->setStyle(QApplication::style()); });
}

// The box paints a few excerpts, keeping their pictures, then its look changes and it shows one
// of them again: it must paint it as it now looks, not copy the picture it kept.
void TestOutputBox::aChangeOfLookDropsThePictures()
{
    QFETCH(Change, change);

    for (const QString &text : { latin, emoji, hebrew }) {
        Scene scene;
        scene.box->setSelection(0, 0);
        for (const QString &shown : { emoji, text, cyrillic, latin.left(5) }) {
            scene.show(shown);
            scene.box->setSelection(1, 3);
            scene.painted();
            scene.box->deselect();
            scene.painted();
        }
        const qsizetype keptBefore = scene.box->pictures().count();
        QVERIFY(keptBefore > 2);

        change(scene);
        if (QTest::currentTestFailed())
            return;
        scene.show(text, scene.box->messageDirection());
        const QImage plain = scene.painted();
        scene.box->setSelection(1, 3);
        const QImage selected = scene.painted();
        const qsizetype keptAfter = scene.box->pictures().count();

        // Painting afresh drops the pictures, so it comes last.
        COMPARE_PICTURES(selected, scene.paintedAfresh());
        scene.box->deselect();
        COMPARE_PICTURES(plain, scene.paintedAfresh());
        // The two just painted; the window shown for focus has painted once more.
        QVERIFY2(keptAfter <= 3, "pictures of the old look were kept");
    }
}

enum class SheetOf { Box, Parent, Application };
Q_DECLARE_METATYPE(SheetOf)

void TestOutputBox::aNewStyleSheetDropsThePictures_data()
{
    QTest::addColumn<SheetOf>("sheetOf");

    QTest::newRow("the box's own") << SheetOf::Box;
    QTest::newRow("its parent's") << SheetOf::Parent;
    QTest::newRow("the application's") << SheetOf::Application;
}

// A style sheet restyles the box through the same style object when its rules change: the box
// paints a few excerpts with a dark red frame, then with a dark blue one, and must paint the
// frame blue. (Under a style sheet a picture may differ from painting afresh by one level in the
// edges of a glyph, so the comparison allows that much.)
void TestOutputBox::aNewStyleSheetDropsThePictures()
{
    QFETCH(SheetOf, sheetOf);

    const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    Scene scene;
    const auto setSheet = [&](const QColor &frame) {
        const QString sheet = u"* { border: 3px solid %1; }"_s.arg(frame.name());
        switch (sheetOf) {
        case SheetOf::Box:
            scene.box->setStyleSheet(sheet);
            break;
        case SheetOf::Parent:
            scene.parent.setStyleSheet(sheet);
            break;
        case SheetOf::Application:
            // Which reaches widgets that have the application's style.
            scene.parent.setStyle(nullptr);
            scene.box->setStyle(nullptr);
            qApp->setStyleSheet(sheet);
            break;
        }
    };
    // In device pixels, as grabbed.
    const QPoint onTheFrame
        = ((scene.box->geometry().topLeft() + QPointF(1.5, scene.box->height() / 2.0))
            * scene.box->devicePixelRatio())
              .toPoint();
    setSheet(Qt::darkRed);
    for (const QString &shown : { emoji, latin, cyrillic }) {
        scene.show(shown);
        scene.painted();
    }
    QVERIFY(scene.box->pictures().count() > 1);
    QCOMPARE(scene.painted().pixelColor(onTheFrame), QColor(Qt::darkRed));

    setSheet(Qt::darkBlue);
    scene.show(emoji);
    scene.painted();
    scene.show(cyrillic);
    const QImage painted = scene.painted();
    QCOMPARE(painted.pixelColor(onTheFrame), QColor(Qt::darkBlue));
    const QImage afresh = scene.paintedAfresh();
    QCOMPARE(painted.size(), afresh.size());
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            const QColor seen = painted.pixelColor(x, y);
            const QColor expected = afresh.pixelColor(x, y);
            const int difference = std::max(
                { std::abs(seen.red() - expected.red()), std::abs(seen.green() - expected.green()),
                    std::abs(seen.blue() - expected.blue()) });
            QVERIFY2(difference <= 1,
                qPrintable(u"at %1,%2: %3 instead of %4"_s.arg(x).arg(y).arg(
                    seen.name(), expected.name())));
        }
    }
}

void TestOutputBox::offWholePixelsTheBoxPaintsAfresh_data()
{
    QTest::addColumn<QPointF>("shift");
    QTest::addColumn<qreal>("degrees");
    QTest::addColumn<qreal>("scale"); // over the box's own

    QTest::newRow("half a pixel across") << QPointF(0.5, 0) << 0.0 << 1.0;
    QTest::newRow("a third of a pixel down") << QPointF(0, 1.0 / 3) << 0.0 << 1.0;
    QTest::newRow("a quarter larger") << QPointF() << 0.0 << 1.25;
    QTest::newRow("turned") << QPointF() << 3.0 << 1.0;
}

// A picture copied where the box does not lie on whole device pixels at its own scale would
// shift or blur the text; there the box paints afresh and keeps nothing.
void TestOutputBox::offWholePixelsTheBoxPaintsAfresh()
{
    QFETCH(QPointF, shift);
    QFETCH(qreal, degrees);
    QFETCH(qreal, scale);

    Scene scene;
    scene.show(emoji + latin);
    scene.box->setSelection(2, 5);
    const qreal ownScale = scene.box->devicePixelRatio() * scale;
    const auto render = [&] {
        QImage image(QSize(500, 120) * ownScale, Scene::format);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(shift);
        painter.rotate(degrees);
        painter.scale(ownScale, ownScale);
        scene.box->render(&painter, QPoint(10, 10));
        return image;
    };
    const QImage painted = render();
    const qsizetype kept = scene.box->pictures().count();
    scene.box->setKeepsPictures(false);
    COMPARE_PICTURES(painted, render());
    QCOMPARE(kept, 0);
}

// More excerpts than a cycle of the longest message has: the box keeps the latest, no more
// than the stated bound, and still paints the older ones right.
void TestOutputBox::picturesAreBounded()
{
    Scene scene;
    QStringList texts;
    for (int n = 0; n < 2 * ExcerptPaintCache::maxPictures; ++n)
        texts << repeated(latin, 2).left(n + 1);
    for (const QString &text : texts) {
        scene.show(text);
        scene.painted();
        QVERIFY(scene.box->pictures().count() <= ExcerptPaintCache::maxPictures);
    }
    QCOMPARE(scene.box->pictures().count(), ExcerptPaintCache::maxPictures);
    QVERIFY(scene.box->pictures().bytes() <= ExcerptPaintCache::maxBytes);

    // A cycle of 18 excerpts painted again keeps them all, each painted once.
    for (const QString &text : texts.mid(texts.size() - ExcerptPaintCache::maxPictures)) {
        scene.show(text);
        scene.painted();
    }
    QCOMPARE(scene.box->pictures().count(), ExcerptPaintCache::maxPictures);

    scene.show(texts.first());
    COMPARE_PICTURES(scene.painted(), scene.paintedAfresh());

    // Emptied, the box has ended its animation and keeps the empty picture alone.
    for (const QString &text : texts.mid(0, 5)) {
        scene.show(text);
        scene.painted();
    }
    scene.show(QString());
    scene.painted();
    QCOMPARE(scene.box->pictures().count(), 1);
}

void TestOutputBox::aBoxTooLargeKeepsNone()
{
    Scene scene;
    scene.parent.resize(3000, 500);
    scene.box->setGeometry(0, 0, 2900, 480);
    QVERIFY(qint64(2900 * 480 * 4) * scene.box->devicePixelRatio() * scene.box->devicePixelRatio()
        > ExcerptPaintCache::maxBytes);
    scene.show(repeated(emoji, 20));
    const QImage painted = scene.painted();
    QCOMPARE(scene.box->pictures().count(), 0);
    COMPARE_PICTURES(painted, scene.paintedAfresh());
}

// One logical pixel across at a scale of 0.375 is no device pixel: no picture, painted afresh.
void TestOutputBox::aBoxUnderOneDevicePixelKeepsNone()
{
    constexpr qreal scale = 0.375;
    ExcerptPaintCache cache;
    ExcerptPaintCache::Look look;
    look.size = QSize(1, 27);
    look.devicePixelRatio = scale;
    QImage image(QSize(8, 16), Scene::format);
    image.fill(Qt::white);
    int painted = 0;
    // Painted at the box's own scale, as a copy of its picture would land on whole pixels.
    QPainter painter(&image);
    painter.scale(scale, scale);
    cache.paint(painter, look, { u"x"_s }, [&painted](QPainter &) { ++painted; });
    QCOMPARE(painted, 1);
    QCOMPARE(cache.count(), 0);
}

void TestOutputBox::anySelectionComesWithinTheText_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("selected");
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    QTest::newRow("the largest length from the middle") << 5 << most << u"56789"_s;
    QTest::newRow("the least length from the middle") << 5 << least << u"01234"_s;
    QTest::newRow("the largest length from the end") << 10 << most << QString();
    QTest::newRow("the least length from the end") << 10 << least << u"0123456789"_s;
    QTest::newRow("a length within the text") << 2 << 3 << u"234"_s;
}

// A selection of any length from a start in the text ends within it; start + length is not
// worked out in integers that could overflow.
void TestOutputBox::anySelectionComesWithinTheText()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, selected);
    Scene scene;
    scene.show(u"0123456789"_s);
    scene.box->setSelection(start, length);
    QCOMPARE(scene.box->selectedText(), selected);
    QCOMPARE(
        scene.box->cursorPosition(), std::clamp(qint64(start) + length, qint64(0), qint64(10)));
}

QTEST_MAIN(TestOutputBox)
#include "tst_outputbox.moc"
