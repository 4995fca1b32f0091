#include "characterends.h"
#include "excerptanimator.h"
#include "graphemes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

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
// excerpt are checked against where ICU, asked apart from the animator, ends each character; a
// reset checks the program's own counting and ends too, and a tick on a text other than the one
// measured last goes through the animator's measuring at the tick. A broken invariant aborts,
// which libFuzzer reports with the input. Texts stay within 2^18 code units, enough for a
// centre past 16 bits. Each input stops after the reset or tick that takes it past a budget of
// code units measured or handed to the animator: one reset of a text that long still runs, but
// long texts cannot slow every run down.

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

// The current text and where its characters end, measured when a reset or tick first needs
// them after the text was set, and kept for every reset and tick until it changes.
class MeasuredText {
public:
    const QString &text() const { return current; }
    const QList<qsizetype> &ends() const { return characterEndsOfText; }

    void set(QString text)
    {
        current = std::move(text);
        isMeasured = false;
    }

    // Measures the text if it has not been since it was set; returns the code units measured.
    qsizetype measure()
    {
        if (isMeasured)
            return 0;
        isMeasured = true;
        characterEndsOfText = characterEnds(current);
        qsizetype previous = 0;
        for (const qsizetype end : std::as_const(characterEndsOfText)) {
            check(previous < end && end <= current.size(),
                "characters end in order, inside the text");
            check(end == current.size() || !current[end - 1].isHighSurrogate()
                    || !current[end].isLowSurrogate(),
                "no character ends inside a code point");
            previous = end;
        }
        check(previous == current.size(), "the last character ends with the text");
        return current.size();
    }

private:
    QString current;
    QList<qsizetype> characterEndsOfText;
    bool isMeasured = true;
};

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

void reset(ExcerptAnimator &animator, const MeasuredText &measured)
{
    const ExcerptState before = animator.state();
    animator.ResetExcerpt(measured.text());
    const ExcerptState after = animator.state();
    const qsizetype length = measured.ends().size();

    check(Graphemes::ends(measured.text()) == measured.ends(), "the characters end where ICU says");
    check(Graphemes::count(measured.text()) == length, "the count is of the same characters");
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

void advance(ExcerptAnimator &animator, const MeasuredText &measured)
{
    const QString &text = measured.text();
    const ExcerptState before = animator.state();
    const QString excerpt = animator.AdvanceExcerpt(text);
    const ExcerptState after = animator.state();

    if (before.centrePos == 0) {
        check(excerpt.isEmpty() && after == before && animator.excerptStart() == 0,
            "an unmeasured tick shows and moves nothing");
        return;
    }
    check(after.inputLength == before.inputLength && after.centrePos == before.centrePos
            && after.isEvenLength == before.isEvenLength,
        "a tick keeps the measurement");
    check(after.excerptStep == (before.excerptStep + 1) % before.centrePos,
        "a tick moves one step on, cyclically");

    const QList<qsizetype> &ends = measured.ends();
    const qsizetype first = before.centrePos - before.excerptStep - 1;
    const qsizetype count = 2 * before.excerptStep + (before.isEvenLength ? 2 : 1);
    QString expected;
    qsizetype expectedStart = 0;
    if (first < ends.size()) {
        const qsizetype begin = first == 0 ? 0 : ends[first - 1];
        const qsizetype end = ends[qMin(first + count, ends.size()) - 1];
        expected = text.sliced(begin, end - begin);
        expectedStart = begin;
        // A text as long as the one measured shows as many characters left of the excerpt as
        // right of it.
        if (ends.size() == 2 * before.centrePos - (before.isEvenLength ? 0 : 1)) {
            const qsizetype charactersAfter = ends.size() - qMin(first + count, ends.size());
            check(first == charactersAfter, "the excerpt of the measured text is centred");
        }
    }
    check(excerpt == expected, "the excerpt is the run of whole characters the rule names");
    check(animator.excerptStart() == expectedStart, "the excerpt begins where the rule puts it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    constexpr qsizetype longestText = 1 << 17;
    constexpr qsizetype workBudget = 1 << 17;
    qsizetype work = 0;
    Bytes bytes(data, size);
    ExcerptAnimator animator;
    MeasuredText measured;
    checkState(animator.state());

    while (!bytes.atEnd() && work < workBudget) {
        switch (bytes.next() % 8) {
        case 0:
            work += measured.measure() + measured.text().size() + 1;
            reset(animator, measured);
            break;
        case 1:
        case 2:
            work += measured.measure() + measured.text().size() + 1;
            advance(animator, measured);
            break;
        case 3:
            measured.set(QString::fromUtf8(bytes.take(bytes.next())));
            break;
        case 4: {
            const QByteArray units = bytes.take(2 * std::size_t { bytes.next() });
            QString text;
            for (qsizetype i = 0; i + 1 < units.size(); i += 2)
                text += QChar(static_cast<char16_t>(static_cast<std::uint8_t>(units[i])
                    | static_cast<std::uint8_t>(units[i + 1]) << 8));
            measured.set(std::move(text));
            break;
        }
        case 5:
            measured.set(QString::fromLatin1(bytes.take(bytes.next())));
            break;
        case 6: {
            const qsizetype times = 1 + qsizetype { bytes.next() };
            if (measured.text().size() * times <= longestText)
                measured.set(measured.text().repeated(times));
            break;
        }
        case 7:
            measured.set(QString());
            break;
        }
        checkState(animator.state());
    }
    return 0;
}
