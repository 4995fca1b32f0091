#include "characterends.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct CloseIterator {
    void operator()(UBreakIterator *iterator) const { ubrk_close(iterator); }
};

// Opened once for the whole run, not once per input.
UBreakIterator *iterator()
{
    static const std::unique_ptr<UBreakIterator, CloseIterator> opened = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UBreakIterator, CloseIterator> breaks(
            ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
        if (U_FAILURE(status)) {
            std::fprintf(stderr, "ICU has no character break iterator: %s\n", u_errorName(status));
            std::abort();
        }
        return breaks;
    }();
    return opened.get();
}

} // namespace

QList<qsizetype> characterEnds(const QString &text)
{
    QList<qsizetype> ends;
    if (text.isEmpty())
        return ends;
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator(), QStringView(text).utf16(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "ICU refused the text: %s\n", u_errorName(status));
        std::abort();
    }
    for (int32_t end = ubrk_last(iterator()); end > 0; end = ubrk_previous(iterator()))
        ends.append(end);
    std::reverse(ends.begin(), ends.end());
    return ends;
}
