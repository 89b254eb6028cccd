// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The puzzle's text box. Its text is the displayed puzzle, "_" for each hidden letter,
// and that is what the screen reader reads; on the screen each hidden letter is drawn as
// a solid blank in the text colour, thick enough to see and apart from its neighbours,
// so a player can count them.

#include <QPlainTextEdit>

namespace quillow {

class PuzzleBox : public QPlainTextEdit {
public:
    explicit PuzzleBox(QWidget* parent);

    // The displayed puzzle, as the game reads and sets it. A long puzzle is shown in
    // paragraphs of about a thousand characters, each ending where a space was, so that
    // the toolkit lays out only the paragraphs in view, not the whole puzzle at each step;
    // every character keeps its place. These stand in for the text box's own calls.
    QString toPlainText() const { return text_; }
    void setPlainText(const QString& text);

    // Where each blank is drawn, in the box's viewport, for the current text and font.
    QList<QRect> BlankRects() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Blank {
        QRect cell;   // the character's cell below the baseline, cleared first
        QRect mark;   // the blank itself
        int position; // in the document
    };
    QList<Blank> Blanks() const;

    QString text_;
};

} // namespace quillow
