#include "graphemes.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

namespace {

// ICU's character break iterator, which follows Unicode's rule for extended grapheme clusters.
// Opening one loads and prepares its rules, far more work than a tick; so each thread opens one
// on first use and keeps it.
class CharacterBreaks {
public:
    CharacterBreaks()
    {
        UErrorCode status = U_ZERO_ERROR;
        iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            ubrk_close(iterator);
            iterator = nullptr;
        }
    }
    ~CharacterBreaks() { ubrk_close(iterator); }
    CharacterBreaks(const CharacterBreaks &) = delete;
    CharacterBreaks &operator=(const CharacterBreaks &) = delete;

    static CharacterBreaks &ofThisThread()
    {
        thread_local CharacterBreaks breaks;
        return breaks;
    }

    // Calls visit(end) for the code-unit position where each character of text ends, in order.
    template <typename Visit> void forEachEnd(QStringView text, Visit visit)
    {
        if (text.isEmpty())
            return;
        // The iterator reads the UTF-16 in place; a UText on the stack costs no allocation.
        UText utext = UTEXT_INITIALIZER;
        UErrorCode status = U_ZERO_ERROR;
        utext_openUChars(&utext, text.utf16(), text.size(), &status);
        if (iterator)
            ubrk_setUText(iterator, &utext, &status);
        if (!iterator || U_FAILURE(status)) {
            // Without ICU's rules, a code point at least is never cut apart.
            for (qsizetype end = 1; end <= text.size(); ++end) {
                const bool insideCodePoint = end < text.size() && text[end - 1].isHighSurrogate()
                    && text[end].isLowSurrogate();
                if (!insideCodePoint)
                    visit(end);
            }
            return;
        }
        for (int32_t end = ubrk_next(iterator); end != UBRK_DONE; end = ubrk_next(iterator))
            visit(qsizetype { end });
    }

private:
    UBreakIterator *iterator = nullptr;
};

} // namespace

namespace Graphemes {

QList<qsizetype> ends(QStringView text)
{
    QList<qsizetype> positions;
    CharacterBreaks::ofThisThread().forEachEnd(
        text, [&positions](qsizetype end) { positions.append(end); });
    return positions;
}

qsizetype count(QStringView text)
{
    qsizetype characters = 0;
    CharacterBreaks::ofThisThread().forEachEnd(text, [&characters](qsizetype) { ++characters; });
    return characters;
}

Span span(const QList<qsizetype> &characterEnds, qsizetype first, qsizetype count)
{
    if (first < 0 || count <= 0 || first >= characterEnds.size())
        return {};
    const qsizetype begin = first == 0 ? 0 : characterEnds[first - 1];
    return { begin, characterEnds[qMin(first + count, characterEnds.size()) - 1] };
}

QString sliced(QStringView text, Span cut)
{
    if (cut.begin == cut.end)
        return {};
    return text.sliced(cut.begin, cut.end - cut.begin).toString();
}

} // namespace Graphemes
