#include "inputlimitvalidator.h"

#include "graphemes.h"

#include <QLineEdit>

#include <algorithm>
#include <utility>

namespace {

// Turns every line break (CR LF counting as one) and tab into a space, moving pos with the text.
void flattenLineBreaks(QString &text, int &pos)
{
    if (std::none_of(text.cbegin(), text.cend(), InputLimitValidator::becomesSpace))
        return;
    QString flat;
    flat.reserve(text.size());
    int newPos = pos;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            if (i + 1 < pos)
                --newPos;
            ++i;
        }
        flat += InputLimitValidator::becomesSpace(text.at(i)) ? QChar(u' ') : text.at(i);
    }
    text = flat;
    pos = newPos;
}

qsizetype commonPrefix(QStringView a, QStringView b)
{
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return mismatch.first - a.begin();
}

qsizetype commonSuffix(QStringView a, QStringView b, qsizetype limit)
{
    qsizetype length = 0;
    while (length < limit && a.at(a.size() - 1 - length) == b.at(b.size() - 1 - length))
        ++length;
    return length;
}

} // namespace

InputLimitValidator::InputLimitValidator(int maxCharacters, QLineEdit *box)
    : QValidator(box), box(box), maxCharacters(maxCharacters), accepted(box->text())
{
    connect(box, &QLineEdit::textChanged, this, [this](const QString &text) { accepted = text; });
}

QValidator::State InputLimitValidator::validate(QString &input, int &pos) const
{
    QString edited = input;
    int cursor = pos;
    flattenLineBreaks(edited, cursor);
    if (edited == input && Graphemes::count(edited) <= maxCharacters)
        return Acceptable;

    // The edit replaced accepted[prefix, accepted.size() - after) with edited[prefix,
    // insertedEnd), where after counts what follows it in both. An insertion ends at the cursor,
    // which tells where it went when the text around it repeats what was inserted.
    qsizetype after = edited.size() - cursor;
    if (cursor < 0 || cursor > edited.size() || after > accepted.size()
        || QStringView(edited).sliced(cursor) != QStringView(accepted).last(after)) {
        const qsizetype prefix = commonPrefix(accepted, edited);
        after = commonSuffix(accepted, edited, std::min(accepted.size(), edited.size()) - prefix);
    }
    const qsizetype insertedEnd = edited.size() - after;
    const qsizetype prefix = commonPrefix(QStringView(accepted).first(accepted.size() - after),
        QStringView(edited).first(insertedEnd));

    const std::optional<Edit> fit = fitting(Edit { accepted, prefix,
        accepted.size() - after - prefix, edited.sliced(prefix, insertedEnd - prefix) });
    if (!fit) {
        replacement.reset();
        return Invalid;
    }
    if (box->isUndoAvailable()) {
        replacement = fit;
        return Invalid;
    }
    input = fit->result();
    pos = static_cast<int>(fit->start + fit->insertion.size());
    return Acceptable;
}

std::optional<InputLimitValidator::Edit> InputLimitValidator::fitting(Edit edit) const
{
    int unused = 0;
    flattenLineBreaks(edit.insertion, unused);
    const QString whole = edit.result();
    lost = Graphemes::count(whole) > maxCharacters;
    if (!lost)
        return edit;

    // As many whole inserted characters as fit. Only the first maxCharacters + 1 of them can.
    const qsizetype insertedEnd = edit.start + edit.insertion.size();
    QList<qsizetype> cuts;
    for (const qsizetype end : Graphemes::ends(whole)) {
        if (end <= edit.start)
            continue;
        if (end > insertedEnd || cuts.size() > maxCharacters)
            break;
        cuts.append(end);
    }
    const auto cut = std::find_if(cuts.crbegin(), cuts.crend(), [&](qsizetype at) {
        return Graphemes::count(whole.left(at) + whole.sliced(insertedEnd)) <= maxCharacters;
    });
    if (cut == cuts.crend())
        return std::nullopt;
    edit.insertion.truncate(*cut - edit.start);
    return edit;
}

QString InputLimitValidator::Edit::result() const
{
    return before.left(start) + insertion + before.sliced(start + removed);
}

std::optional<InputLimitValidator::Edit> InputLimitValidator::takeReplacement()
{
    return std::exchange(replacement, std::nullopt);
}

bool InputLimitValidator::becomesSpace(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}
