#include "excerptanimator.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestExcerptAnimator : public QObject {
    Q_OBJECT

private slots:
    void cycle_data();
    void cycle();
    void emptyTextKeepsTheMeasurement();
    void unmeasuredTickReturnsNothing();
    void remeasuringMidCycleRestartsFromTheNewCentre();
    void textChangedWithoutRemeasureIsCutShort();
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

QTEST_GUILESS_MAIN(TestExcerptAnimator)
#include "tst_excerptanimator.moc"
