#include "characters.h"
#include "fixedcontent.h"
#include "openwindow.h"
#include "ostrevan.h"
#include "readerburst.h"
#include "utf8locale.h"
#include "windowdriver.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class Box { Input, Output, Assignment, Spare };

QWidget *boxOf(const WindowControls &ui, Box box)
{
    switch (box) {
    case Box::Input:
        return ui.input;
    case Box::Output:
        return ui.output;
    case Box::Assignment:
        return ui.assignment;
    case Box::Spare:
        return ui.spare;
    }
    return nullptr;
}

// The output box shows an excerpt of the input, in the input's direction; both get the text.
void putText(const WindowControls &ui, Box box, const QString &text)
{
    switch (box) {
    case Box::Input:
        ui.input->setText(text);
        break;
    case Box::Output:
        ui.input->setText(text);
        ui.output->setText(text);
        break;
    case Box::Assignment:
    case Box::Spare:
        qobject_cast<QPlainTextEdit *>(boxOf(ui, box))->setPlainText(text);
        break;
    }
}

// What the box holds, as its own widget gives it.
QString shownText(const WindowControls &ui, Box box)
{
    if (box == Box::Output)
        return ui.output->text();
    if (const auto *line = qobject_cast<QLineEdit *>(boxOf(ui, box)))
        return line->text();
    return qobject_cast<QPlainTextEdit *>(boxOf(ui, box))->toPlainText();
}

QAccessibleTextInterface *textOf(QWidget *box)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    return accessible ? accessible->textInterface() : nullptr;
}

struct Piece {
    int start = -1;
    int end = -1;
    QString text;
};

enum class Side { Before, At, After };

Piece query(
    QAccessibleTextInterface *text, Side side, int offset, QAccessible::TextBoundaryType boundary)
{
    Piece piece;
    switch (side) {
    case Side::Before:
        piece.text = text->textBeforeOffset(offset, boundary, &piece.start, &piece.end);
        break;
    case Side::At:
        piece.text = text->textAtOffset(offset, boundary, &piece.start, &piece.end);
        break;
    case Side::After:
        piece.text = text->textAfterOffset(offset, boundary, &piece.start, &piece.end);
        break;
    }
    return piece;
}

const QString rightToLeft = u"שלום עולם"_s;
const QString wide = QString(35, u'Ш');

// The columns of image where a pixel of rows top..bottom has one of the colours.
QList<int> columnsWith(const QImage &image, const QList<QRgb> &colours, int top, int bottom)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
            if (colours.contains(image.pixel(x, y))) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

// The columns of image where the pixels of rows top..bottom differ from those of other.
QList<int> changedColumns(const QImage &image, const QImage &other, int top, int bottom)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
            if (image.pixel(x, y) != other.pixel(x, y)) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

QImage grabbed(QWidget *box)
{
    return box->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The input's line edit or the output box, which offer the same calls for the text they show.
template <typename LineBox>
void checkCharactersWherePainted(
    const WindowControls &ui, Box box, LineBox *line, const QString &text)
{
    putText(ui, box, QString());
    const QImage empty = grabbed(line);
    putText(ui, box, text);
    line->setCursorPosition(0);
    QAccessibleTextInterface *accessible = textOf(line);
    QVERIFY(accessible);
    const QPoint boxOrigin = line->mapToGlobal(QPoint(0, 0));
    // A selection's background, which no glyph's edge blends into.
    const QList<QRgb> highlights {
        line->palette().color(QPalette::Active, QPalette::Highlight).rgb(),
        line->palette().color(QPalette::Inactive, QPalette::Highlight).rgb()
    };

    int visible = 0;
    int at = 0;
    for (const QString &shown : charactersOf(text)) {
        line->setSelection(at, static_cast<int>(shown.size()));
        const QImage selected = grabbed(line);
        line->deselect();
        const QRect character = accessible->characterRect(at).translated(-boxOrigin);
        const QByteArray where = "character " + QByteArray::number(at);
        QVERIFY2(character.isValid(), where.constData());
        const QList<int> highlighted
            = columnsWith(selected, highlights, character.top(), character.bottom() + 1);
        if (character.left() >= 0 && character.right() < line->width()) {
            QVERIFY2(!highlighted.isEmpty(), where.constData());
            QVERIFY2(std::abs(highlighted.first() - character.left()) <= 2,
                qPrintable(QStringLiteral("character %1 painted from x %2, its box from %3")
                               .arg(at)
                               .arg(highlighted.first())
                               .arg(character.left())));
            QVERIFY2(std::abs(highlighted.last() - character.right()) <= 2,
                qPrintable(QStringLiteral("character %1 painted to x %2, its box to %3")
                               .arg(at)
                               .arg(highlighted.last())
                               .arg(character.right())));
            const QPoint middle = boxOrigin + character.center();
            QCOMPARE(accessible->offsetAtPoint(middle), at);
            ++visible;
        }
        at += static_cast<int>(shown.size());
    }
    QVERIFY(visible > 0);

    // Laid out once more with the cursor at the start, the whole text.
    line->setCursorPosition(0);
    const QImage painted = grabbed(line);
    QRect all;
    for (int offset = 0; offset < text.size(); ++offset)
        all |= accessible->characterRect(offset).translated(-boxOrigin);
    const QList<int> ink = changedColumns(painted, empty, all.top(), all.bottom() + 1);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.first() >= std::max(all.left(), 0) - 2
            && ink.last() <= std::min(all.right(), line->width() - 1) + 2,
        qPrintable(QStringLiteral("ink %1-%2, boxes %3-%4")
                       .arg(ink.first())
                       .arg(ink.last())
                       .arg(all.left())
                       .arg(all.right())));
    if (all.width() < line->width()) {
        // Centred in the box, as painted.
        QVERIFY(std::abs(ink.first() - all.left()) <= 2 && std::abs(ink.last() - all.right()) <= 2);
    }
    if (box == Box::Output) {
        // Centred, and cut equally at both ends when wider than the box.
        QVERIFY2(std::abs((all.left() + all.right()) - (line->width() - 1)) <= 2,
            qPrintable(QStringLiteral("boxes %1-%2 in a box %3 wide")
                           .arg(all.left())
                           .arg(all.right())
                           .arg(line->width())));
    }
    if (all.left() >= 3) {
        // Beside the text no character is painted.
        QCOMPARE(
            accessible->offsetAtPoint(boxOrigin + QPoint(all.left() - 3, all.center().y())), -1);
        QCOMPARE(
            accessible->offsetAtPoint(boxOrigin + QPoint(all.right() + 3, all.center().y())), -1);
    }
}

} // namespace

class TestAccessibleText : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void piecesCoverTheText_data();
    void piecesCoverTheText();
    void piecesAreTheReadersUnits_data();
    void piecesAreTheReadersUnits();
    void oneAttributeRunHoldsTheText_data();
    void oneAttributeRunHoldsTheText();
    void charactersAreWhereTheyArePainted_data();
    void charactersAreWhereTheyArePainted();
    void anySelectionComesWithinTheText_data();
    void anySelectionComesWithinTheText();
    void aTickReachesReadersBetweenTheirCalls_data();
    void aTickReachesReadersBetweenTheirCalls();

private:
    static void addBoxesAndTexts();
};

void TestAccessibleText::addBoxesAndTexts()
{
    QTest::addColumn<Box>("box");
    QTest::addColumn<QString>("text");
    const std::pair<const char *, Box> boxes[]
        = { { "input box", Box::Input }, { "output box", Box::Output },
              { "assignment", Box::Assignment }, { "hidden area", Box::Spare } };
    const std::pair<const char *, QString> texts[]
        = { { "digits", u"0123456789"_s }, { "Cyrillic words", u"Аз съм тук, а ти?"_s },
              { "emoji among words", u"Здравей 👋🏽 свят 🇧🇬!"_s },
              { "two sentences", u"Първо. Второ изречение."_s }, { "spaces around", u"  а  б  "_s },
              { "right to left", rightToLeft }, { "empty", QString() } };
    for (const auto &[boxName, box] : boxes) {
        for (const auto &[textName, text] : texts)
            QTest::addRow("%s, %s", boxName, textName) << box << text;
    }
    QTest::addRow("assignment, its own text") << Box::Assignment << FixedContent::assignmentText();
}

void TestAccessibleText::piecesCoverTheText_data()
{
    addBoxesAndTexts();
}

// At every offset and for every kind of boundary, the piece at the offset holds it, and the
// pieces before and after are its neighbours; together the pieces are the whole text.
void TestAccessibleText::piecesCoverTheText()
{
    QFETCH(Box, box);
    QFETCH(QString, text);
    OPEN_WINDOW(window, ui);
    putText(ui, box, text);
    QAccessibleTextInterface *accessible = textOf(boxOf(ui, box));
    QVERIFY(accessible);
    const QString whole = accessible->text(0, accessible->characterCount());
    QCOMPARE(whole, shownText(ui, box));
    const int length = static_cast<int>(whole.size());
    QCOMPARE(accessible->characterCount(), length);

    for (const auto boundary : { QAccessible::CharBoundary, QAccessible::WordBoundary,
             QAccessible::SentenceBoundary, QAccessible::LineBoundary }) {
        QString joined;
        int next = 0;
        for (int offset = 0; offset <= length; ++offset) {
            const QByteArray where = QByteArray("boundary ") + QByteArray::number(boundary)
                + " offset " + QByteArray::number(offset);
            const Piece at = query(accessible, Side::At, offset, boundary);
            const Piece before = query(accessible, Side::Before, offset, boundary);
            const Piece after = query(accessible, Side::After, offset, boundary);
            for (const Piece &piece : { at, before, after }) {
                QVERIFY2(piece.start >= 0 && piece.start <= piece.end && piece.end <= length,
                    where.constData());
                QCOMPARE(piece.text, whole.mid(piece.start, piece.end - piece.start));
            }
            if (offset == length && (boundary == QAccessible::CharBoundary || length == 0)) {
                // After the last character stands only the caret.
                QVERIFY2(at.text.isEmpty(), where.constData());
                QVERIFY2(after.text.isEmpty(), where.constData());
                if (length > 0)
                    QCOMPARE(before.end, length);
                continue;
            }
            QVERIFY2(
                at.start <= offset && (offset < at.end || offset == length), where.constData());
            QVERIFY2(!at.text.isEmpty(), where.constData());
            QVERIFY2(
                before.text.isEmpty() ? at.start == 0 : before.end == at.start, where.constData());
            QVERIFY2(
                after.text.isEmpty() ? at.end == length : after.start == at.end, where.constData());
            if (at.start == next) {
                joined += at.text;
                next = at.end;
            }
        }
        QCOMPARE(joined, whole);
    }
}

void TestAccessibleText::piecesAreTheReadersUnits_data()
{
    QTest::addColumn<Box>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<QStringList>("pieces");

    const QString words = u"Аз съм тук, а ти?"_s;
    const QString emoji = u"Здравей 👋🏽 свят 🇧🇬!"_s;
    for (const auto &[name, box] :
        { std::pair { "input box", Box::Input }, std::pair { "output box", Box::Output },
            std::pair { "assignment", Box::Assignment } }) {
        QTest::addRow("%s, digits are one word", name)
            << box << u"0123456789"_s << QAccessible::WordBoundary
            << QStringList { u"0123456789"_s };
        QTest::addRow("%s, a word keeps the space after it", name)
            << box << words << QAccessible::WordBoundary
            << QStringList { u"Аз "_s, u"съм "_s, u"тук, "_s, u"а "_s, u"ти?"_s };
        QTest::addRow("%s, characters are whole clusters", name)
            << box << emoji << QAccessible::CharBoundary << charactersOf(emoji);
        QTest::addRow("%s, sentences", name)
            << box << u"Първо. Второ изречение."_s << QAccessible::SentenceBoundary
            << QStringList { u"Първо. "_s, u"Второ изречение."_s };
    }
    QTest::addRow("input box, one line")
        << Box::Input << words << QAccessible::LineBoundary << QStringList { words };
    QTest::addRow("output box, one line")
        << Box::Output << words << QAccessible::LineBoundary << QStringList { words };
    QTest::addRow("assignment, a line ends with its break")
        << Box::Assignment << u"първи ред\nвтори"_s << QAccessible::LineBoundary
        << QStringList { u"първи ред\n"_s, u"втори"_s };
}

// Piece after piece, from the first offset on, as a screen reader reads by words or lines.
void TestAccessibleText::piecesAreTheReadersUnits()
{
    QFETCH(Box, box);
    QFETCH(QString, text);
    QFETCH(QAccessible::TextBoundaryType, boundary);
    QFETCH(QStringList, pieces);
    OPEN_WINDOW(window, ui);
    putText(ui, box, text);
    QAccessibleTextInterface *accessible = textOf(boxOf(ui, box));
    QVERIFY(accessible);

    QStringList read { query(accessible, Side::At, 0, boundary).text };
    for (Piece piece = query(accessible, Side::After, 0, boundary); !piece.text.isEmpty();
         piece = query(accessible, Side::After, piece.start, boundary))
        read << piece.text;
    QCOMPARE(read, pieces);
    // From the end backwards the same pieces come, the last one first.
    const int length = static_cast<int>(text.size());
    QStringList backwards;
    for (Piece piece = query(accessible,
             boundary == QAccessible::CharBoundary ? Side::Before : Side::At, length, boundary);
         !piece.text.isEmpty(); piece = query(accessible, Side::Before, piece.start, boundary))
        backwards.prepend(piece.text);
    QCOMPARE(backwards, pieces);
}

void TestAccessibleText::oneAttributeRunHoldsTheText_data()
{
    addBoxesAndTexts();
}

// A screen reader joins the attribute runs from offset 0 on and reads what they cover.
void TestAccessibleText::oneAttributeRunHoldsTheText()
{
    QFETCH(Box, box);
    QFETCH(QString, text);
    OPEN_WINDOW(window, ui);
    putText(ui, box, text);
    QAccessibleTextInterface *accessible = textOf(boxOf(ui, box));
    QVERIFY(accessible);
    const int length = accessible->characterCount();

    QString joined;
    int offset = 0;
    do {
        int start = -1;
        int end = -1;
        const QString attributes = accessible->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, length);
        QVERIFY2(attributes.contains(u"font-family:"_s), qPrintable(attributes));
        joined += accessible->text(start, end);
        offset = end;
    } while (offset < length);
    QCOMPARE(joined, shownText(ui, box));
    int start = -1;
    int end = -1;
    accessible->attributes(length, &start, &end);
    QCOMPARE(end, length);
}

void TestAccessibleText::charactersAreWhereTheyArePainted_data()
{
    QTest::addColumn<Box>("box");
    QTest::addColumn<QString>("text");
    for (const auto &[name, box] :
        { std::pair { "input box", Box::Input }, std::pair { "output box", Box::Output } }) {
        QTest::addRow("%s, digits", name) << box << u"12345678"_s;
        QTest::addRow("%s, Cyrillic words", name) << box << u"Аз съм тук"_s;
        QTest::addRow("%s, right to left", name) << box << rightToLeft;
        QTest::addRow("%s, wider than the box", name) << box << wide;
    }
}

// Each character's accessible box is where the box paints it: where a selection of that
// character alone is highlighted, within 2 pixels; the point in its middle finds it again; and
// the whole text's ink lies within the boxes.
void TestAccessibleText::charactersAreWhereTheyArePainted()
{
    QFETCH(Box, box);
    QFETCH(QString, text);
    OPEN_SHOWN_WINDOW(window, ui);
    ui.list->setFocus();
    if (box == Box::Output)
        checkCharactersWherePainted(ui, box, ui.output, text);
    else
        checkCharactersWherePainted(ui, box, ui.input, text);
}

void TestAccessibleText::anySelectionComesWithinTheText_data()
{
    QTest::addColumn<Box>("box");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("selectedFrom");
    QTest::addColumn<int>("selectedTo");
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    const std::pair<const char *, Box> boxes[] = { { "input box", Box::Input },
        { "output box", Box::Output }, { "assignment", Box::Assignment } };
    // The text is "0123456789"; no selection reads as 0 to 0.
    for (const auto &[name, box] : boxes) {
        QTest::addRow("%s, from the caret's -2 to the largest integer", name)
            << box << -2 << most << 0 << 10;
        QTest::addRow("%s, from the least integer to the end", name)
            << box << least << 10 << 0 << 10;
        QTest::addRow("%s, back from the middle to the least integer", name)
            << box << 5 << least << 0 << 5;
        QTest::addRow("%s, the least integer at both ends", name)
            << box << least << least << 0 << 0;
        QTest::addRow("%s, both ends past the text", name) << box << most << most - 1 << 0 << 0;
        QTest::addRow("%s, within the text", name) << box << 2 << 7 << 2 << 7;
    }
}

// Assistive technology may ask for any selection; the box selects what of it lies in the text,
// and nothing in between overflows (in the sanitizer's build, an overflow ends the test).
void TestAccessibleText::anySelectionComesWithinTheText()
{
    QFETCH(Box, box);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, selectedFrom);
    QFETCH(int, selectedTo);
    OPEN_WINDOW(window, ui);
    putText(ui, box, u"0123456789"_s);
    QAccessibleTextInterface *accessible = textOf(boxOf(ui, box));
    QVERIFY(accessible);
    accessible->setSelection(0, start, end);
    int from = -1;
    int to = -1;
    accessible->selection(0, &from, &to);
    QCOMPARE(from, selectedFrom);
    QCOMPARE(to, selectedTo);
    QCOMPARE(accessible->selectionCount(), selectedTo > selectedFrom ? 1 : 0);
    accessible->setCursorPosition(end);
    QCOMPARE(accessible->cursorPosition(), std::clamp(end, 0, 10));
}

void TestAccessibleText::aTickReachesReadersBetweenTheirCalls_data()
{
    QTest::addColumn<bool>("readerGoesOn");
    QTest::addRow("a reader that pauses") << false;
    QTest::addRow("a reader that never stops") << true;
}

// A tick shows at once; a reader whose calls come close together reads one excerpt, the
// selection's offsets and the text between them alike, until its calls pause, and however long
// they go on it catches up, one excerpt at a time.
void TestAccessibleText::aTickReachesReadersBetweenTheirCalls()
{
    QFETCH(bool, readerGoesOn);
    OPEN_WINDOW(window, ui);
    const QString message = u"0123456789"_s;
    const QStringList cycle { u"45"_s, u"3456"_s, u"234567"_s };
    QAccessibleTextInterface *accessible = textOf(ui.output);
    QVERIFY(accessible);
    // The selected text, read as a screen reader reads it: the offsets, then the text.
    const auto selected = [accessible] {
        int from = -1;
        int to = -1;
        accessible->selection(0, &from, &to);
        return accessible->text(from, to);
    };
    // Each tick must come within a burst of the reader's calls: on a machine so busy that this
    // test is held up longer than that between a call and a tick, it begins again.
    bool inBurst = false;
    for (int attempt = 0; attempt < 10 && !inBurst; ++attempt) {
        ui.output->showExcerpt(cycle[0], message, 4);
        ui.output->selectAll();
        QElapsedTimer sinceCall;
        QCOMPARE(selected(), cycle[0]);
        sinceCall.start();
        ui.output->showExcerpt(cycle[1], message, 3);
        QCOMPARE(ui.output->text(), cycle[1]);
        if (std::chrono::milliseconds(sinceCall.elapsed()) >= ReaderBurst::gap)
            continue;
        const QString first = selected();
        sinceCall.start();
        // A second tick brings the first to the reader, never skipping an excerpt.
        ui.output->showExcerpt(cycle[2], message, 2);
        if (std::chrono::milliseconds(sinceCall.elapsed()) >= ReaderBurst::gap)
            continue;
        QCOMPARE(first, cycle[0]);
        QCOMPARE(accessible->text(0, -1), cycle[1]);
        QCOMPARE(selected(), cycle[1]);
        inBurst = true;
    }
    QVERIFY2(inBurst, "the test never ticked within a burst of reads");
    if (readerGoesOn) {
        QElapsedTimer watchdog;
        watchdog.start();
        while (accessible->text(0, -1) == cycle[1] && watchdog.elapsed() < 5000)
            QTest::qWait(1);
    }
    QTRY_COMPARE(accessible->text(0, -1), cycle[2]);
    QCOMPARE(selected(), cycle[2]);
    QCOMPARE(accessible->characterCount(), 6);
    QCOMPARE(accessible->cursorPosition(), 6);
}

QTEST_MAIN(TestAccessibleText)
#include "tst_accessibletext.moc"
