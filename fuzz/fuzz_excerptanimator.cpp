#include "excerptanimator.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextBoundaryFinder>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The input is a program of one-byte operations, run on one animator from its unmeasured
// start. Operation byte % 8:
//   0       ResetExcerpt(text)
//   1, 2    AdvanceExcerpt(text)
//   3       text = the next n bytes as UTF-8, invalid sequences included (n = next byte)
//   4       text = the next 2n bytes as UTF-16, little endian, lone surrogates included
//   5       text = the next n bytes as Latin-1, control characters included
//   6       text = text repeated (next byte + 1) times, to reach the 16-bit limits
//   7       text = the empty text
// Past the end of the input every byte reads as 0. After each operation the state and the
// excerpt are checked; a broken invariant aborts, which libFuzzer reports with the input.
// Texts stay within 2^18 code units, enough for a centre past 16 bits, and each input within a
// budget of code units handed to the animator, so that long texts cannot slow every run down.

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t *data, std::size_t size) : data(data), size(size) { }

    bool atEnd() const { return at >= size; }
    std::uint8_t next() { return at < size ? data[at++] : 0; }

    QByteArray take(std::size_t count)
    {
        const std::size_t available = at < size ? size - at : 0;
        const std::size_t taken = count < available ? count : available;
        QByteArray bytes(reinterpret_cast<const char *>(data + at), static_cast<qsizetype>(taken));
        at += taken;
        return bytes;
    }

private:
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
};

[[noreturn]] void broken(const char *invariant)
{
    std::fprintf(stderr, "broken invariant: %s\n", invariant);
    std::abort();
}

void check(bool holds, const char *invariant)
{
    if (!holds)
        broken(invariant);
}

bool isRegionalIndicatorAt(const QString &text, qsizetype at)
{
    if (at < 0 || at + 1 >= text.size() || !text[at].isHighSurrogate()
        || !text[at + 1].isLowSurrogate())
        return false;
    const char32_t codePoint = QChar::surrogateToUcs4(text[at], text[at + 1]);
    return codePoint >= 0x1F1E6 && codePoint <= 0x1F1FF;
}

// Where the characters of text end: Qt's boundaries asked for one position at a time, never
// inside a code point, and between two regional indicators the pairing into flags from the
// start of their run.
QList<qsizetype> characterEnds(const QString &text)
{
    QList<qsizetype> ends;
    if (text.isEmpty())
        return ends;
    std::vector<qsizetype> indicatorsBefore(text.size() + 1, 0);
    for (qsizetype at = 2; at <= text.size(); ++at) {
        if (isRegionalIndicatorAt(text, at - 2))
            indicatorsBefore[at] = indicatorsBefore[at - 2] + 1;
    }

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 1; at <= text.size(); ++at) {
        const bool insideCodePoint
            = at < text.size() && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate();
        bool isEnd = false;
        if (indicatorsBefore[at] > 0 && isRegionalIndicatorAt(text, at)) {
            isEnd = indicatorsBefore[at] % 2 == 0;
        } else if (!insideCodePoint) {
            finder.setPosition(at);
            isEnd = finder.isAtBoundary();
        }
        if (isEnd)
            ends.append(at);
    }
    check(ends.last() == text.size(), "the last character ends with the text");
    return ends;
}

void checkState(const ExcerptState &state)
{
    check(state.inputLength >= 0, "inputLength is a count");
    if (state.centrePos == 0) {
        check(state.excerptStep == 0 && !state.isEvenLength, "unmeasured means all zero");
        return;
    }
    check(state.centrePos > 0, "centrePos is a position");
    check(0 <= state.excerptStep && state.excerptStep < state.centrePos,
        "0 <= excerptStep < centrePos once measured");
}

void reset(ExcerptAnimator &animator, const QString &text)
{
    const ExcerptState before = animator.state();
    animator.ResetExcerpt(text);
    const ExcerptState after = animator.state();
    const qsizetype length = characterEnds(text).size();

    check(after.inputLength == length, "inputLength counts the characters");
    const qsizetype centre = length % 2 == 0 ? length / 2 : length / 2 + 1;
    if (length == 0 || centre > 0x7FFF) {
        check(after.centrePos == before.centrePos && after.isEvenLength == before.isEvenLength
                && after.excerptStep == before.excerptStep,
            "a text that is not measured leaves the measurement as it was");
        return;
    }
    check(after.centrePos == centre && after.isEvenLength == (length % 2 == 0)
            && after.excerptStep == 0,
        "measuring sets the centre and restarts the cycle");
}

void advance(ExcerptAnimator &animator, const QString &text)
{
    const ExcerptState before = animator.state();
    const QString excerpt = animator.AdvanceExcerpt(text);
    const ExcerptState after = animator.state();

    if (before.centrePos == 0) {
        check(excerpt.isEmpty() && after == before, "an unmeasured tick shows and moves nothing");
        return;
    }
    check(after.inputLength == before.inputLength && after.centrePos == before.centrePos
            && after.isEvenLength == before.isEvenLength,
        "a tick keeps the measurement");
    check(after.excerptStep == (before.excerptStep + 1) % before.centrePos,
        "a tick moves one step on, cyclically");

    const QList<qsizetype> ends = characterEnds(text);
    const qsizetype first = before.centrePos - before.excerptStep - 1;
    const qsizetype count = 2 * before.excerptStep + (before.isEvenLength ? 2 : 1);
    QString expected;
    if (first < ends.size()) {
        const qsizetype begin = first == 0 ? 0 : ends[first - 1];
        const qsizetype end = ends[qMin(first + count, ends.size()) - 1];
        expected = text.sliced(begin, end - begin);
        // A text as long as the one measured shows as many characters left of the excerpt as
        // right of it.
        if (ends.size() == 2 * before.centrePos - (before.isEvenLength ? 0 : 1)) {
            const qsizetype charactersAfter = ends.size() - qMin(first + count, ends.size());
            check(first == charactersAfter, "the excerpt of the measured text is centred");
        }
    }
    check(excerpt == expected, "the excerpt is the run of whole characters the rule names");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    constexpr qsizetype longestText = 1 << 18;
    constexpr qsizetype workBudget = 1 << 18;
    qsizetype work = 0;
    Bytes bytes(data, size);
    ExcerptAnimator animator;
    QString text;
    checkState(animator.state());

    while (!bytes.atEnd() && work < workBudget) {
        switch (bytes.next() % 8) {
        case 0:
            reset(animator, text);
            work += text.size() + 1;
            break;
        case 1:
        case 2:
            advance(animator, text);
            work += text.size() + 1;
            break;
        case 3:
            text = QString::fromUtf8(bytes.take(bytes.next()));
            break;
        case 4: {
            const QByteArray units = bytes.take(2 * std::size_t { bytes.next() });
            text.clear();
            for (qsizetype i = 0; i + 1 < units.size(); i += 2)
                text += QChar(static_cast<char16_t>(static_cast<std::uint8_t>(units[i])
                    | static_cast<std::uint8_t>(units[i + 1]) << 8));
            break;
        }
        case 5:
            text = QString::fromLatin1(bytes.take(bytes.next()));
            break;
        case 6: {
            const qsizetype times = 1 + qsizetype { bytes.next() };
            if (text.size() * times <= longestText)
                text = text.repeated(times);
            break;
        }
        case 7:
            text.clear();
            break;
        }
        checkState(animator.state());
    }
    return 0;
}
