#include "allocationcounter.h"
#include "excerptanimator.h"
#include "graphemes.h"

#include <QTest>

#include <utility>
#include <vector>

namespace {

// AdvanceExcerpt on the text last measured, as the window ticks; on a text it has not
// measured last, which it must measure at the tick; and the least that returning the excerpt
// costs.
enum class Subject { AdvanceExcerpt, AdvanceExcerptUnmeasured, ReturnedTextAlone };

// An animator at the start of the text's cycle; with the unmeasured subject, the measurement
// of the text stands but the animator's last ResetExcerpt was on another (the empty) text.
void startCycle(ExcerptAnimator &animator, const QString &text, Subject subject)
{
    animator.ResetExcerpt(text);
    if (subject == Subject::AdvanceExcerptUnmeasured)
        animator.ResetExcerpt(QString());
}

// 35 characters each, the most the input box admits.
struct BenchText {
    const char *name;
    QString text;
};

std::vector<BenchText> benchTexts()
{
    return {
        { "Latin", QStringLiteral(u"Centred text grows out of the heart") },
        { "Cyrillic", QStringLiteral(u"Рекламата расте от средата към края") },
        // Seven kinds of emoji: single, with a skin tone, a flag, joined, with a variation
        // selector, a joined family and single again; each is one character.
        { "emoji",
            QStringLiteral(u"\U0001F354\U0001F44D\U0001F3FD\U0001F1E7\U0001F1EC\U0001F469\u200D"
                           u"\U0001F4BB\u2764\uFE0F\U0001F468\u200D\U0001F469\u200D\U0001F467"
                           u"\u200D\U0001F466\U0001F389")
                .repeated(5) },
    };
}

// Where each excerpt of one cycle lies in the text, in UTF-16 code units.
std::vector<std::pair<qsizetype, qsizetype>> excerptSpans(const QString &text)
{
    ExcerptAnimator animator;
    animator.ResetExcerpt(text);
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    for (int step = 0; step < animator.state().centrePos; ++step) {
        const QString excerpt = animator.AdvanceExcerpt(text);
        spans.emplace_back(text.indexOf(excerpt), excerpt.size());
    }
    return spans;
}

void addRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Subject>("subject");
    for (const BenchText &bench : benchTexts()) {
        QTest::addRow("%s, AdvanceExcerpt", bench.name) << bench.text << Subject::AdvanceExcerpt;
        QTest::addRow("%s, AdvanceExcerpt on a text not measured last", bench.name)
            << bench.text << Subject::AdvanceExcerptUnmeasured;
        QTest::addRow("%s, returned text alone", bench.name)
            << bench.text << Subject::ReturnedTextAlone;
    }
}

} // namespace

class BenchExcerptAnimator : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void callCost_data();
    void callCost();
    void allocationsPerCall_data();
    void allocationsPerCall();
};

void BenchExcerptAnimator::initTestCase()
{
    for (const BenchText &bench : benchTexts())
        QCOMPARE(Graphemes::count(bench.text), 35);
}

void BenchExcerptAnimator::callCost_data()
{
    addRows();
}

// One call per iteration, walking through the steps of the cycle.
void BenchExcerptAnimator::callCost()
{
    QFETCH(const QString, text);
    QFETCH(const Subject, subject);
    QString excerpt;
    if (subject != Subject::ReturnedTextAlone) {
        ExcerptAnimator animator;
        startCycle(animator, text, subject);
        QBENCHMARK
        {
            excerpt = animator.AdvanceExcerpt(text);
        }
    } else {
        const auto spans = excerptSpans(text);
        std::size_t step = 0;
        QBENCHMARK
        {
            excerpt = text.sliced(spans[step].first, spans[step].second);
            step = step + 1 == spans.size() ? 0 : step + 1;
        }
    }
    QVERIFY(!excerpt.isEmpty());
}

void BenchExcerptAnimator::allocationsPerCall_data()
{
    addRows();
}

// Heap allocations over one whole cycle, per call; the returned text itself takes one.
void BenchExcerptAnimator::allocationsPerCall()
{
    QFETCH(const QString, text);
    QFETCH(const Subject, subject);
    ExcerptAnimator animator;
    startCycle(animator, text, subject);
    const auto spans = excerptSpans(text);
    long long allocations = 0;
    {
        QString excerpt;
        const AllocationCounter counter;
        for (const auto &[offset, length] : spans) {
            if (subject != Subject::ReturnedTextAlone)
                excerpt = animator.AdvanceExcerpt(text);
            else
                excerpt = text.sliced(offset, length);
        }
        allocations = counter.count();
    }
    QVERIFY(allocations > 0);
    QTest::setBenchmarkResult(qreal(allocations) / qreal(spans.size()), QTest::Events);
}

QTEST_GUILESS_MAIN(BenchExcerptAnimator)
#include "bench_excerptanimator.moc"
