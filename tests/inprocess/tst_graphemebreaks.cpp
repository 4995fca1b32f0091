#include "graphemes.h"
#include "utf8locale.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QVersionNumber>

#include <unicode/uchar.h>

using namespace Qt::StringLiterals;

namespace {

// Unicode's own cases for where characters begin and end, as Debian's unicode-data installs
// them. Each line spells a text in code points, with ÷ where a character ends and × where it
// goes on, and names the code points in a comment.
const QString conformanceFile = u"/usr/share/unicode/auxiliary/GraphemeBreakTest.txt"_s;

QVersionNumber linkedUnicodeVersion()
{
    UVersionInfo version;
    u_getUnicodeVersion(version);
    return QVersionNumber(version[0], version[1], version[2]);
}

// "# GraphemeBreakTest-15.0.0.txt" on the file's first line.
QVersionNumber fileUnicodeVersion(const QByteArray &firstLine)
{
    static const QRegularExpression header(u"^# GraphemeBreakTest-([0-9.]+)\\.txt"_s);
    const QRegularExpressionMatch match = header.match(QString::fromUtf8(firstLine));
    return match.hasMatch() ? QVersionNumber::fromString(match.captured(1)) : QVersionNumber();
}

} // namespace

class TestGraphemeBreaks : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void initTestCase();
    void charactersEndWhereUnicodeSays_data();
    void charactersEndWhereUnicodeSays();
};

void TestGraphemeBreaks::initTestCase()
{
    QFile file(conformanceFile);
    QVERIFY2(file.open(QIODevice::ReadOnly),
        qPrintable(conformanceFile + u" is missing; the package unicode-data installs it"_s));
    const QVersionNumber fileVersion = fileUnicodeVersion(file.readLine());
    QVERIFY2(!fileVersion.isNull(), "the conformance file names no Unicode version");
    if (fileVersion.normalized() != linkedUnicodeVersion().normalized()) {
        QSKIP(qPrintable(
            u"The conformance file is of Unicode %1, the ICU linked here follows "
            u"Unicode %2; the rules may differ between versions, so nothing is checked."_s.arg(
                fileVersion.toString(), linkedUnicodeVersion().toString())));
    }
}

void TestGraphemeBreaks::charactersEndWhereUnicodeSays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qsizetype>>("ends");

    QFile file(conformanceFile);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    static const QRegularExpression ruleNumber(u"\\s*\\[[0-9.]+\\]\\s*"_s);
    QSet<QString> names;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype commentAt = line.indexOf(u'#');
        const QString cases = line.left(commentAt).trimmed();
        if (cases.isEmpty())
            continue;

        QString text;
        QList<qsizetype> ends;
        for (const QString &token : cases.split(u' ', Qt::SkipEmptyParts)) {
            if (token == u"÷"_s) {
                if (!text.isEmpty())
                    ends.append(text.size());
            } else if (token != u"×"_s) {
                bool isHex = false;
                const char32_t codePoint = token.toUInt(&isHex, 16);
                QVERIFY2(isHex, qPrintable(u"not a code point: "_s + line));
                text += QString::fromUcs4(&codePoint, 1);
            }
        }
        QVERIFY2(!ends.isEmpty() && ends.last() == text.size(),
            qPrintable(u"a case that does not end its text: "_s + line));

        // The comment's names of the code points, between the marks, make the row's name.
        QString name = line.sliced(commentAt + 1).replace(ruleNumber, u" "_s).trimmed();
        name = name.sliced(1, name.size() - 2).trimmed();
        if (names.contains(name))
            name += u", listed again"_s;
        names.insert(name);
        QTest::newRow(qPrintable(name)) << text << ends;
    }
}

// Every character ends where the file puts a break and nowhere else, and each one, cut out
// on its own, is exactly the code points between two breaks.
void TestGraphemeBreaks::charactersEndWhereUnicodeSays()
{
    QFETCH(QString, text);
    QFETCH(QList<qsizetype>, ends);

    QCOMPARE(Graphemes::ends(text), ends);
    QCOMPARE(Graphemes::count(text), ends.size());
    qsizetype begin = 0;
    for (qsizetype character = 0; character < ends.size(); ++character) {
        QCOMPARE(Graphemes::sliced(text, Graphemes::span(ends, character, 1)),
            text.sliced(begin, ends[character] - begin));
        begin = ends[character];
    }
    QCOMPARE(Graphemes::sliced(text, Graphemes::span(ends, 0, ends.size())), text);
    QCOMPARE(Graphemes::sliced(text, Graphemes::span(ends, ends.size(), 1)), QString());
}

QTEST_GUILESS_MAIN(TestGraphemeBreaks)
#include "tst_graphemebreaks.moc"
