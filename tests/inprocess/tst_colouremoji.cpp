#include "colouremoji.h"
#include "colouremojiinput.h"
#include "openwindow.h"
#include "outputbox.h"
#include "utf8locale.h"

#include <QFile>
#include <QGlyphRun>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Unicode's own list of emoji, as Debian's unicode-data installs it. Each line spells one
// sequence in code points, says how fully it is qualified with emoji presentation selectors, and
// gives the Unicode emoji version that brought it and its name:
// "1F44D 1F3FD ; fully-qualified # 👍🏽 E1.0 thumbs up: medium skin tone".
const QString emojiList = u"/usr/share/unicode/emoji/emoji-test.txt"_s;

struct Entry {
    QString sequence;
    QString status;
    QString version;
    QString name;
};

QList<Entry> readEmojiList()
{
    QList<Entry> entries;
    QFile file(emojiList);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    static const QRegularExpression line(
        u"^([0-9A-F ]+);\\s*([a-z-]+)\\s*#\\s*\\S+\\s+E([0-9.]+)\\s+(.+)$"_s);
    while (!file.atEnd()) {
        const QRegularExpressionMatch match
            = line.match(QString::fromUtf8(file.readLine()).trimmed());
        if (!match.hasMatch())
            continue;
        QList<char32_t> codePoints;
        for (const QString &hex : match.captured(1).split(u' ', Qt::SkipEmptyParts))
            codePoints.append(hex.toUInt(nullptr, 16));
        entries.append({ QString::fromUcs4(codePoints.constData(), codePoints.size()),
            match.captured(2), match.captured(3), match.captured(4) });
    }
    return entries;
}

// What a layout of the text draws: each glyph run's font family and number of glyphs.
struct Drawn {
    QString family;
    qsizetype glyphs = 0;
    friend bool operator==(const Drawn &, const Drawn &) = default;
};

QList<Drawn> drawn(const QTextLayout &layout)
{
    QList<Drawn> runs;
    for (const QGlyphRun &run : layout.glyphRuns())
        runs.append({ run.rawFont().familyName(), run.glyphIndexes().size() });
    return runs;
}

QList<Drawn> drawnAlone(
    const QString &text, const QFont &font, const QList<QTextLayout::FormatRange> &formats = {})
{
    QTextLayout layout(text, font);
    layout.setFormats(formats);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return drawn(layout);
}

QString describe(const QList<Drawn> &runs)
{
    QStringList parts;
    for (const Drawn &run : runs)
        parts << u"%1 glyph(s) from %2"_s.arg(run.glyphs).arg(run.family);
    return parts.isEmpty() ? u"nothing"_s : parts.join(u", "_s);
}

// The two boxes as the window has them, each laying its text out as it paints it: the output box
// through its own layout, the input box through the formats its line edit was given.
struct Boxes {
    QWidget parent;
    OutputBox *output = new OutputBox(&parent);
    QLineEdit *input = new QLineEdit(&parent);

    explicit Boxes(const QFont &font)
    {
        parent.setFont(font);
        output->setGeometry(0, 0, 305, 27);
        input->setGeometry(0, 30, 305, 27);
        new ColourEmojiInput(input);
    }

    QList<Drawn> inOutput(const QString &text)
    {
        output->setText(text);
        return drawn(output->paintedLine().layout());
    }

    QList<Drawn> inInput(const QString &text)
    {
        return drawnAlone(text, input->font(), formatsInInput(text));
    }

    // Emptied first, the line edit lays the text out once without formats, in its own fonts,
    // and once with those it is then given.
    QList<QTextLayout::FormatRange> formatsInInput(const QString &text)
    {
        input->clear();
        input->setText(text);
        return ColourEmojiInput::formatsOf(input);
    }
};

// The painted part of a box: the pixels that differ from its base colour, inside its frame.
struct Ink {
    int left = -1;
    int right = -1;
    int colourful = 0;

    int width() const { return left < 0 ? 0 : right - left + 1; }
};

Ink inkOf(QWidget *box)
{
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor base = box->palette().color(QPalette::Base);
    const qreal scale = image.devicePixelRatio();
    const QRect inside
        = QRect(QPoint(0, 0), image.size())
              .adjusted(qCeil(4 * scale), qCeil(4 * scale), -qCeil(4 * scale), -qCeil(4 * scale));
    Ink ink;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int difference = std::abs(pixel.red() - base.red())
                + std::abs(pixel.green() - base.green()) + std::abs(pixel.blue() - base.blue());
            if (difference < 48)
                continue;
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            if (pixel.hsvSaturation() > 100 && pixel.value() > 60)
                ++ink.colourful;
        }
    }
    ink.left = ink.left < 0 ? -1 : qFloor(ink.left / scale);
    ink.right = qFloor(ink.right / scale);
    return ink;
}

} // namespace

class TestColourEmoji : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void initTestCase();
    void outputBoxDrawsEverySequenceWhole_data();
    void outputBoxDrawsEverySequenceWhole();
    void inputBoxDrawsEverySequenceWhole_data();
    void inputBoxDrawsEverySequenceWhole();
    void textPresentationStaysWithTheToolkit_data();
    void textPresentationStaysWithTheToolkit();
    void withoutAColourFontNothingChanges();
    void theInputBoxKeepsItsStateThroughTheRuns();
    void anInputMethodComposesUndisturbed();
    void theWindowShowsEachKindWhole_data();
    void theWindowShowsEachKindWhole();
    void everyTickShowsWholePictures();
    void cleanupTestCase();

private:
    void addEverySequence();
    void checkOnePicture(const QList<Drawn> &drawnByBox, const char *box);

    QList<Entry> entries;
    QFont font;
    QString colourFamily;
    std::unique_ptr<Boxes> boxes;
    int checked = 0;
    // What the colour font does not draw as one picture, by the reason and the versions.
    QMap<QString, QSet<QString>> leftOut;
    int leftOutCount = 0;
};

void TestColourEmoji::initTestCase()
{
    entries = readEmojiList();
    QVERIFY2(QFile::exists(emojiList),
        qPrintable(emojiList + u" is missing; the package unicode-data installs it"_s));
    QVERIFY2(!entries.isEmpty(), "the list of emoji holds no sequence");
    {
        OPEN_WINDOW(window, ui);
        font = ui.output->font();
    }
    colourFamily = ColourEmoji().family();
    boxes = std::make_unique<Boxes>(font);
}

// Every fully-qualified sequence of the list.
void TestColourEmoji::addEverySequence()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("version");
    if (colourFamily.isEmpty())
        QSKIP("No colour emoji font is installed (package fonts-noto-color-emoji): no sequence "
              "can be drawn as a picture.");
    QSet<QString> names;
    for (const Entry &entry : std::as_const(entries)) {
        if (entry.status != u"fully-qualified"_s)
            continue;
        QString name = entry.name;
        if (names.contains(name))
            name += u", listed again"_s;
        names.insert(name);
        QTest::newRow(qPrintable(name)) << entry.sequence << entry.version;
    }
}

// Drawn other than as one picture of the colour font, a sequence is left out where the font
// itself, alone, does not draw it as one picture either: it lacks a code point of it, or it is
// newer than the font. Each picture is decoded afresh at each layout, so a box's layout is the
// whole check where it holds.
void TestColourEmoji::checkOnePicture(const QList<Drawn> &drawnByBox, const char *box)
{
    QFETCH(QString, sequence);
    QFETCH(QString, version);
    const bool isOutput = qstrcmp(box, "output") == 0;
    if (drawnByBox == QList<Drawn> { { colourFamily, 1 } }) {
        checked += isOutput ? 1 : 0;
        return;
    }
    QFont alone(font);
    alone.setFamilies({ colourFamily });
    alone.setStyleStrategy(QFont::NoFontMerging);
    const QList<Drawn> byTheFont = drawnAlone(sequence, alone);
    if (byTheFont.size() == 1 && byTheFont.first().glyphs == 1) {
        QFAIL(qPrintable(u"the %1 box draws "_s.arg(QLatin1StringView(box)) + describe(drawnByBox)
            + u", where the colour font draws one picture"_s));
    }
    const QRawFont raw = QRawFont::fromFont(alone);
    const QList<uint> codePoints = sequence.toUcs4();
    const bool lacksOne = std::any_of(codePoints.begin(), codePoints.end(), [&raw](uint codePoint) {
        return codePoint != 0xFE0F && !raw.supportsCharacter(codePoint);
    });
    const QString reason = lacksOne ? u"the font lacks one of its code points"_s
                                    : u"the font draws it as several pictures"_s;
    if (isOutput) {
        leftOut[reason].insert(u"E"_s + version);
        ++leftOutCount;
    }
    QSKIP(qPrintable(u"Left out: "_s + reason));
}

void TestColourEmoji::outputBoxDrawsEverySequenceWhole_data()
{
    addEverySequence();
}

void TestColourEmoji::outputBoxDrawsEverySequenceWhole()
{
    QFETCH(QString, sequence);
    checkOnePicture(boxes->inOutput(sequence), "output");
}

void TestColourEmoji::inputBoxDrawsEverySequenceWhole_data()
{
    addEverySequence();
}

// The line edit's layout is its own; what it lays out is its text with the formats it was
// given. One run of the colour font alone over the whole sequence is what the output box shapes
// into one picture.
void TestColourEmoji::inputBoxDrawsEverySequenceWhole()
{
    QFETCH(QString, sequence);
    const QList<QTextLayout::FormatRange> formats = boxes->formatsInInput(sequence);
    const bool wholeInColour = formats.size() == 1 && formats.first().start == 0
        && formats.first().length == sequence.size()
        && formats.first().format.font().families() == QStringList { colourFamily }
        && formats.first().format.font().styleStrategy() & QFont::NoFontMerging;
    checkOnePicture(wholeInColour ? QList<Drawn> { { colourFamily, 1 } }
                                  : drawnAlone(sequence, boxes->input->font(), formats),
        "input");
}

// A character whose default presentation is text, written without U+FE0F, is drawn by the font
// the toolkit picks for it, and so are the letters and digits before an emoji.
void TestColourEmoji::textPresentationStaysWithTheToolkit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("emoji");
    for (const Entry &entry : std::as_const(entries)) {
        if (entry.status == u"unqualified"_s && entry.sequence.toUcs4().size() == 1)
            QTest::newRow(qPrintable(entry.name + u", without its selector"_s))
                << entry.sequence << QString();
    }
    for (const QString &plain : { u"0123456789"_s, u"#*"_s, u"©®™"_s })
        QTest::newRow(qPrintable(u"keycap and sign bases "_s + plain)) << plain << QString();
    QTest::newRow("Cyrillic and digits before a face") << u"Вход 12 "_s << u"\U0001F600"_s;
}

void TestColourEmoji::textPresentationStaysWithTheToolkit()
{
    QFETCH(QString, text);
    QFETCH(QString, emoji);
    QVERIFY(!ColourEmoji::asksForEmoji(text.first(1)));
    // The runs in any order: the layout gives those of one font together.
    const auto sorted = [](QList<Drawn> runs) {
        std::sort(runs.begin(), runs.end(), [](const Drawn &a, const Drawn &b) {
            return std::pair(a.family, a.glyphs) < std::pair(b.family, b.glyphs);
        });
        return runs;
    };
    QList<Drawn> expected = drawnAlone(text, font);
    if (!emoji.isEmpty())
        expected += colourFamily.isEmpty() ? drawnAlone(emoji, font)
                                           : QList<Drawn> { { colourFamily, 1 } };
    expected = sorted(expected);
    const QList<Drawn> output = sorted(boxes->inOutput(text + emoji));
    QVERIFY2(output == expected,
        qPrintable(u"the output box draws "_s + describe(output) + u" instead of "_s
            + describe(expected)));
    const QList<Drawn> input = sorted(boxes->inInput(text + emoji));
    QVERIFY2(input == expected,
        qPrintable(
            u"the input box draws "_s + describe(input) + u" instead of "_s + describe(expected)));
}

// Without a colour font every sequence is laid out as the toolkit lays it out, with no format.
void TestColourEmoji::withoutAColourFontNothingChanges()
{
    if (!colourFamily.isEmpty())
        QSKIP("A colour emoji font is installed; the test run without one checks this.");
    const ColourEmoji colourEmoji;
    for (const Entry &entry : std::as_const(entries)) {
        if (entry.status != u"fully-qualified"_s)
            continue;
        QVERIFY(colourEmoji.formats(entry.sequence, font).isEmpty());
        const QList<Drawn> toolkit = drawnAlone(entry.sequence, font);
        QCOMPARE(boxes->inOutput(entry.sequence), toolkit);
        QCOMPARE(boxes->inInput(entry.sequence), toolkit);
    }
}

// The runs come to the line edit as an input method's event that composes nothing: its text,
// cursor, selection and undo history stay as they were, and a new font brings new runs.
void TestColourEmoji::theInputBoxKeepsItsStateThroughTheRuns()
{
    if (colourFamily.isEmpty())
        QSKIP("No colour emoji font is installed (package fonts-noto-color-emoji).");
    QLineEdit input;
    input.setFont(font);
    auto *runs = new ColourEmojiInput(&input);
    const QString text = u"a\U0001F44D\U0001F3FDb"_s;
    input.setText(text);
    WindowDriver::type(&input, u"\U0001F600"_s);
    input.setSelection(1, 4);
    // The toned thumb and the face, with the letter between them.
    QCOMPARE(runs->formats().size(), 2);
    QCOMPARE(runs->formats().at(0).start, 1);
    QCOMPARE(runs->formats().at(0).length, 4);
    QCOMPARE(runs->formats().at(1).start, 6);
    QCOMPARE(runs->formats().at(1).length, 2);

    QFont larger(font);
    larger.setPointSize(font.pointSize() * 2);
    input.setFont(larger);
    QTRY_COMPARE(runs->formats().first().format.font().pointSize(), larger.pointSize());
    QCOMPARE(input.text(), text + u"\U0001F600"_s);
    QCOMPARE(input.selectionStart(), 1);
    QCOMPARE(input.selectedText(), text.mid(1, 4));
    QCOMPARE(input.cursorPosition(), 5);
    input.undo();
    QCOMPARE(input.text(), text);
    QCOMPARE(runs->formats().size(), 1);
    QCOMPARE(runs->formats().first().length, 4);
}

// While an input method composes, its own formats stand and the text is left alone; its commit
// brings the runs back, over the committed text too.
void TestColourEmoji::anInputMethodComposesUndisturbed()
{
    if (colourFamily.isEmpty())
        QSKIP("No colour emoji font is installed (package fonts-noto-color-emoji).");
    QLineEdit input;
    input.setFont(font);
    auto *runs = new ColourEmojiInput(&input);
    input.setText(u"\U0001F600"_s);
    QCOMPARE(runs->formats().size(), 1);

    QInputMethodEvent composing(u"thu"_s, {});
    QCoreApplication::sendEvent(&input, &composing);
    QCoreApplication::processEvents();
    QVERIFY(runs->formats().isEmpty());
    QCOMPARE(input.text(), u"\U0001F600"_s);
    QCOMPARE(input.inputMethodQuery(Qt::ImSurroundingText).toString(), u"\U0001F600"_s);

    QInputMethodEvent committed;
    committed.setCommitString(u"\U0001F44D\U0001F3FD"_s);
    QCoreApplication::sendEvent(&input, &committed);
    QCOMPARE(input.text(), u"\U0001F600\U0001F44D\U0001F3FD"_s);
    QTRY_COMPARE(runs->formats().size(), 1);
    QCOMPARE(runs->formats().first().length, 6);
}

void TestColourEmoji::theWindowShowsEachKindWhole_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::newRow("face") << u"\U0001F600"_s;
    QTest::newRow("heart with its selector") << u"\u2764\uFE0F"_s;
    QTest::newRow("skin tone") << u"\U0001F44D\U0001F3FD"_s;
    QTest::newRow("keycap") << u"#\uFE0F\u20E3"_s;
    QTest::newRow("flag") << u"\U0001F1E7\U0001F1EC"_s;
    QTest::newRow("flag of a region") << u"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063"
                                         u"\U000E0074\U000E007F"_s;
    QTest::newRow("joined sequence without a selector") << u"\U0001F469\u200D\U0001F4BB"_s;
    QTest::newRow("joined sequence with a selector inside")
        << u"\U0001F3F3\uFE0F\u200D\U0001F308"_s;
    QTest::newRow("joined sequence with skin tones")
        << u"\U0001F9D1\U0001F3FB\u200D\U0001F91D\u200D\U0001F9D1\U0001F3FF"_s;
}

// Typed into the real window and started, the sequence shows in both boxes as one picture in
// colour: as wide as the colour font's picture, not two pieces side by side.
void TestColourEmoji::theWindowShowsEachKindWhole()
{
    QFETCH(QString, sequence);
    if (colourFamily.isEmpty())
        QSKIP("No colour emoji font is installed (package fonts-noto-color-emoji).");
    OPEN_WINDOW(window, ui);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ui.input->setFocus();
    ui.input->selectAll();
    WindowDriver::type(ui.input, sequence);
    QCOMPARE(ui.input->text(), sequence);
    // Clicked, Start takes the focus, and the input box shows no cursor beside the picture.
    QTest::mouseClick(ui.start, Qt::LeftButton);
    QTRY_VERIFY(ui.start->hasFocus());
    window.Timer1_Timer();
    QCOMPARE(ui.output->text(), sequence);

    QFont alone(ui.output->font());
    alone.setFamilies({ colourFamily });
    alone.setStyleStrategy(QFont::NoFontMerging);
    const qreal picture = QFontMetricsF(alone).horizontalAdvance(u"\U0001F600"_s);
    for (QWidget *box : { static_cast<QWidget *>(ui.input), static_cast<QWidget *>(ui.output) }) {
        const Ink ink = inkOf(box);
        const QByteArray where = box->objectName().toUtf8() + ": " + QByteArray::number(ink.width())
            + " pixels wide, one picture " + QByteArray::number(picture, 'f', 1) + ", "
            + QByteArray::number(ink.colourful) + " coloured pixels";
        QVERIFY2(ink.colourful >= picture * picture / 8, where);
        QVERIFY2(ink.width() >= picture * 0.6 && ink.width() <= picture * 1.25, where);
    }
}

// Each excerpt of a message of emoji shows as many pictures as it has characters, in colour.
void TestColourEmoji::everyTickShowsWholePictures()
{
    if (colourFamily.isEmpty())
        QSKIP("No colour emoji font is installed (package fonts-noto-color-emoji).");
    OPEN_SHOWN_WINDOW(window, ui);
    const QString message
        = u"\U0001F600\U0001F44D\U0001F3FD\u2764\uFE0F\U0001F469\u200D\U0001F4BB\U0001F1E7\U0001F1EC"_s;
    ui.input->setText(message);
    QTest::mouseClick(ui.start, Qt::LeftButton);
    QFont alone(ui.output->font());
    alone.setFamilies({ colourFamily });
    alone.setStyleStrategy(QFont::NoFontMerging);
    const qreal picture = QFontMetricsF(alone).horizontalAdvance(u"\U0001F600"_s);
    // Five characters: the middle one, three, then all five, twice over.
    const QList<int> characters { 1, 3, 5, 1, 3, 5 };
    for (const int count : characters) {
        window.Timer1_Timer();
        const Ink ink = inkOf(ui.output);
        const QByteArray where = ui.output->text().toUtf8() + ": " + QByteArray::number(ink.width())
            + " pixels wide, one picture " + QByteArray::number(picture, 'f', 1);
        QVERIFY2(ink.colourful >= count * picture * picture / 8, where);
        QVERIFY2(ink.width() >= (count - 0.4) * picture && ink.width() <= (count + 0.25) * picture,
            where);
    }
}

void TestColourEmoji::cleanupTestCase()
{
    if (checked + leftOutCount == 0)
        return;
    qInfo("%s: %d fully-qualified sequences checked, each one picture in the output box; %d "
          "left out",
        qPrintable(colourFamily), checked, leftOutCount);
    for (auto reason = leftOut.cbegin(); reason != leftOut.cend(); ++reason) {
        QStringList versions = reason.value().values();
        versions.sort();
        qInfo("left out where %s (emoji versions %s)", qPrintable(reason.key()),
            qPrintable(versions.join(u", "_s)));
    }
}

QTEST_MAIN(TestColourEmoji)
#include "tst_colouremoji.moc"
