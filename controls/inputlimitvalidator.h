#pragma once

#include <QString>
#include <QValidator>

#include <optional>

class QLineEdit;

// Keeps a single-line box to a number of characters as a reader counts them. A typed character
// past the limit is refused; a paste keeps what fits, cut between two characters; a line
// break or tab that arrives in pasted text becomes a space.
//
// The line edit takes a text that validate() changed as a new text and forgets its undo history.
// So an edit that the box can take back and that must change (cut, or its line breaks made
// spaces) is refused instead, and what it should have been is kept for the box to make as an
// edit of its own once it has taken the refused one back (takeReplacement()). Only a text set
// as a whole, which has no history to keep, is changed in place.
class InputLimitValidator : public QValidator {
    Q_OBJECT

public:
    // Replaces removed code units of before from start with insertion.
    struct Edit {
        QString before;
        qsizetype start = 0;
        qsizetype removed = 0;
        QString insertion;

        QString result() const;
    };

    InputLimitValidator(int maxCharacters, QLineEdit *box);

    State validate(QString &input, int &pos) const override;

    // The edit with its line breaks made spaces and as many whole inserted characters as fit;
    // none when not one does.
    std::optional<Edit> fitting(Edit edit) const;
    // Whether the edit fitted last lost any of what was inserted: all of it, or the part cut off.
    // Line breaks made spaces lose nothing.
    bool lostPart() const { return lost; }

    // The edit to make in place of the one refused last, once; none if no refused edit waits.
    std::optional<Edit> takeReplacement();

    // A line break of any kind, or a tab: what a paste turns into a space.
    static bool becomesSpace(QChar c);

private:
    QLineEdit *box;
    int maxCharacters;
    // What the box held before the edit under validation; the line edit hands validate() the
    // edited text only.
    QString accepted;
    // Qt declares validate() const; what it refused waits here for the box.
    mutable std::optional<Edit> replacement;
    mutable bool lost = false;
};
