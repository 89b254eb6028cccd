#pragma once
// The puzzle's text box. Its text is the displayed puzzle, "_" for each hidden letter,
// and that is what the screen reader reads; on the screen each hidden letter is drawn as
// a solid blank in the text colour, thick enough to see and apart from its neighbours,
// so a player can count them.

#include <QPlainTextEdit>

namespace quillow {

class PuzzleBox : public QPlainTextEdit {
public:
    explicit PuzzleBox(QWidget* parent) : QPlainTextEdit(parent) {}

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
};

} // namespace quillow
