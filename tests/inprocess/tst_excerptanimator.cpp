#include "charactersets.h"
#include "excerptanimator.h"
#include "excerptmodel.h"
#include "utf8locale.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One tick of both, on the same characters: what differs in the excerpt or the state after it.
QString tickMismatch(ExcerptAnimator &animator, ExcerptModel &model, const QStringList &characters)
{
    const QString shown = animator.AdvanceExcerpt(characters.join(QString()));
    const QString expected = model.advance(characters);
    if (shown != expected)
        return u"shows \"%1\", the rule says \"%2\""_s.arg(shown, expected);
    if (animator.excerptStart() != model.excerptStart)
        return u"says \"%1\" begins at code unit %2, the rule says %3"_s.arg(shown)
            .arg(animator.excerptStart())
            .arg(model.excerptStart);
    return stateMismatch(animator.state(), model);
}

} // namespace

class TestExcerptAnimator : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void cycle_data();
    void cycle();
    void emptyTextKeepsTheMeasurement();
    void unmeasuredTickReturnsNothing();
    void remeasuringMidCycleRestartsFromTheNewCentre();
    void textChangedWithoutRemeasureIsCutShort();

    void agreesWithThePlainRuleAtEveryLength_data();
    void agreesWithThePlainRuleAtEveryLength();
    void agreesWithThePlainRuleInRandomInterleavings();
};

void TestExcerptAnimator::cycle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint16>("centrePos");
    QTest::addColumn<bool>("isEvenLength");
    QTest::addColumn<QStringList>("excerpts");

    QTest::newRow("even length starts from the middle two")
        << u"0123456789"_s << qint16(5) << true
        << QStringList { u"45"_s, u"3456"_s, u"234567"_s, u"12345678"_s, u"0123456789"_s };
    QTest::newRow("odd length starts from the middle one")
        << u"012345678"_s << qint16(5) << false
        << QStringList { u"4"_s, u"345"_s, u"23456"_s, u"1234567"_s, u"012345678"_s };
    QTest::newRow("two characters show whole")
        << u"ab"_s << qint16(1) << true << QStringList { u"ab"_s };
    QTest::newRow("one character shows whole")
        << u"a"_s << qint16(1) << false << QStringList { u"a"_s };
    QTest::newRow("Cyrillic counts letters, not bytes")
        << u"Скорост"_s << qint16(4) << false
        << QStringList { u"р"_s, u"оро"_s, u"корос"_s, u"Скорост"_s };

    const QString limit = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678"_s;
    QStringList limitCycle;
    for (int k = 0; k < 18; ++k)
        limitCycle << limit.mid(17 - k, 2 * k + 1);
    QTest::newRow("35 characters take 18 ticks") << limit << qint16(18) << false << limitCycle;

    // A letter with a combining accent, a toned emoji, a flag and a joined family are one
    // character each and are never cut apart.
    const QString accented = u"е\u0301"_s;
    const QString toned = u"\U0001F44D\U0001F3FD"_s;
    const QString flag = u"\U0001F1E7\U0001F1EC"_s;
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
    QTest::newRow("combining accent stays with its letter")
        << (u"a"_s + accented + u"b"_s) << qint16(2) << false
        << QStringList { accented, u"a"_s + accented + u"b"_s };
    QTest::newRow("emoji with modifier, flag and family are single characters")
        << (toned + flag + family + u"x"_s) << qint16(2) << true
        << QStringList { flag + family, toned + flag + family + u"x"_s };
    const QString grinning = u"\U0001F600"_s;
    QTest::newRow("a flag right after an emoji stays whole")
        << (grinning + flag + flag) << qint16(2) << false
        << QStringList { flag, grinning + flag + flag };
    QTest::newRow("an emoji after a Devanagari letter is never cut in half")
        << (u"\u0915"_s + grinning) << qint16(1) << true << QStringList { u"\u0915"_s + grinning };
    QTest::newRow("a lone surrogate is a character of its own, never half a pair")
        << (u"a"_s + QChar(0xD83D) + toned) << qint16(2) << false
        << QStringList { QString(QChar(0xD83D)), u"a"_s + QChar(0xD83D) + toned };
}

void TestExcerptAnimator::cycle()
{
    QFETCH(QString, text);
    QFETCH(qint16, centrePos);
    QFETCH(bool, isEvenLength);
    QFETCH(QStringList, excerpts);

    ExcerptAnimator animator;
    animator.ResetExcerpt(text);
    QCOMPARE(animator.state().centrePos, centrePos);
    QCOMPARE(animator.state().isEvenLength, isEvenLength);
    QCOMPARE(animator.state().excerptStep, qint16(0));
    QCOMPARE(excerpts.size(), centrePos);

    for (qsizetype tick = 0; tick < excerpts.size(); ++tick)
        QCOMPARE(animator.AdvanceExcerpt(text), excerpts.at(tick));
    QCOMPARE(excerpts.last(), text);
    QCOMPARE(animator.AdvanceExcerpt(text), excerpts.first());
}

void TestExcerptAnimator::emptyTextKeepsTheMeasurement()
{
    ExcerptAnimator animator;
    animator.ResetExcerpt(u"abc"_s);
    QCOMPARE(animator.AdvanceExcerpt(u"abc"_s), u"b"_s);

    animator.ResetExcerpt(QString());
    const ExcerptState expected { 0, 2, false, 1 };
    QCOMPARE(animator.state(), expected);

    for (const qint16 nextStep : { 0, 1, 0 }) {
        QCOMPARE(animator.AdvanceExcerpt(QString()), QString());
        QCOMPARE(animator.state().excerptStep, nextStep);
    }
}

void TestExcerptAnimator::unmeasuredTickReturnsNothing()
{
    ExcerptAnimator animator;
    animator.ResetExcerpt(QString());
    for (const QString &text : { QString(), u"0123456789"_s }) {
        QCOMPARE(animator.AdvanceExcerpt(text), QString());
        QCOMPARE(animator.state(), ExcerptState {});
    }

    animator.ResetExcerpt(u"xyz"_s);
    QCOMPARE(animator.AdvanceExcerpt(u"xyz"_s), u"y"_s);
}

void TestExcerptAnimator::remeasuringMidCycleRestartsFromTheNewCentre()
{
    ExcerptAnimator animator;
    animator.ResetExcerpt(u"0123456789"_s);
    animator.AdvanceExcerpt(u"0123456789"_s);
    animator.AdvanceExcerpt(u"0123456789"_s);
    QCOMPARE(animator.state().excerptStep, qint16(2));

    animator.ResetExcerpt(u"abcde"_s);
    QCOMPARE(animator.state().excerptStep, qint16(0));
    QCOMPARE(animator.AdvanceExcerpt(u"abcde"_s), u"c"_s);
    QCOMPARE(animator.AdvanceExcerpt(u"abcde"_s), u"bcd"_s);
}

void TestExcerptAnimator::textChangedWithoutRemeasureIsCutShort()
{
    ExcerptAnimator animator;
    animator.ResetExcerpt(u"0123456789"_s);
    QCOMPARE(animator.AdvanceExcerpt(u"abcd"_s), QString());
    QCOMPARE(animator.AdvanceExcerpt(u"abcd"_s), u"d"_s);
}

void TestExcerptAnimator::agreesWithThePlainRuleAtEveryLength_data()
{
    QTest::addColumn<QStringList>("pool");

    QTest::newRow("ASCII") << CharacterSets::ascii();
    QTest::newRow("Cyrillic") << CharacterSets::cyrillic();
    QTest::newRow("letters with combining accents") << CharacterSets::combiningAccents();
    QTest::newRow("emoji with modifiers and joiners") << CharacterSets::emoji();
    QTest::newRow("flags") << CharacterSets::flags();
    QTest::newRow("right-to-left letters") << CharacterSets::rightToLeft();
    QTest::newRow("all kinds mixed") << CharacterSets::mixed();
}

// Every length the input box admits, a whole cycle and the first step of the next.
void TestExcerptAnimator::agreesWithThePlainRuleAtEveryLength()
{
    QFETCH(QStringList, pool);

    constexpr quint32 seed = 20240611;
    constexpr int textsPerLength = 40;
    QRandomGenerator random(seed);
    for (int length = 0; length <= 35; ++length) {
        for (int sample = 0; sample < textsPerLength; ++sample) {
            const QStringList characters = CharacterSets::randomText(random, pool, length);
            const QString text = characters.join(QString());
            const QString where
                = u"seed %1, %2 characters, text %3 \"%4\""_s.arg(seed).arg(length).arg(sample).arg(
                    text);

            ExcerptAnimator animator;
            ExcerptModel model;
            animator.ResetExcerpt(text);
            model.reset(characters);
            QString mismatch = stateMismatch(animator.state(), model);
            QVERIFY2(mismatch.isEmpty(), qPrintable(where + u": "_s + mismatch));

            for (int tick = 0; tick <= model.centrePos; ++tick) {
                mismatch = tickMismatch(animator, model, characters);
                QVERIFY2(mismatch.isEmpty(),
                    qPrintable(where + u", tick %1: "_s.arg(tick + 1) + mismatch));
            }
        }
    }
}

// Reset and Advance in any order, from the unmeasured start, with empty texts among the others
// and ticks on texts that were never measured.
void TestExcerptAnimator::agreesWithThePlainRuleInRandomInterleavings()
{
    constexpr quint32 seed = 77031;
    constexpr int sequences = 2000;
    constexpr int operationsPerSequence = 60;
    QRandomGenerator random(seed);
    const QStringList pool = CharacterSets::mixed();

    for (int sequence = 0; sequence < sequences; ++sequence) {
        ExcerptAnimator animator;
        ExcerptModel model;
        QStringList characters;
        for (int operation = 0; operation < operationsPerSequence; ++operation) {
            if (random.bounded(4) == 0) {
                const int length = random.bounded(5) == 0 ? 0 : random.bounded(1, 36);
                characters = CharacterSets::randomText(random, pool, length);
            }
            const QString text = characters.join(QString());
            const bool reset = random.bounded(3) == 0;
            QString mismatch;
            if (reset) {
                animator.ResetExcerpt(text);
                model.reset(characters);
                mismatch = stateMismatch(animator.state(), model);
            } else {
                mismatch = tickMismatch(animator, model, characters);
            }
            QVERIFY2(mismatch.isEmpty(),
                qPrintable(u"seed %1, sequence %2, operation %3 (%4 \"%5\"): "_s.arg(seed)
                               .arg(sequence)
                               .arg(operation)
                               .arg(reset ? u"ResetExcerpt"_s : u"AdvanceExcerpt"_s, text)
                    + mismatch));
        }
    }
}

QTEST_GUILESS_MAIN(TestExcerptAnimator)
#include "tst_excerptanimator.moc"
