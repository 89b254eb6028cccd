// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PuzzleBox.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quillow {

PuzzleBox::PuzzleBox(QWidget* parent) : QPlainTextEdit(parent) {
    // The puzzle reads left to right. Said once here, the toolkit need not look through
    // the whole text for its direction each time a place in it is measured, which made
    // every blank of a long puzzle cost as much as the whole puzzle.
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    document()->setDefaultTextOption(option);
}

void PuzzleBox::setPlainText(const QString& text) {
    text_ = text;
    // A word is kept whole on its line, unless it is too long for any line: then the
    // toolkit would look along the whole rest of the word for a place to break each of
    // its lines, and a puzzle of one long word would take seconds to lay out.
    constexpr qsizetype LongWord = 200;
    qsizetype word = 0, longest = 0;
    for (QChar c : text) {
        word = c == u' ' ? 0 : word + 1;
        longest = std::max(longest, word);
    }
    setWordWrapMode(longest > LongWord ? QTextOption::WrapAnywhere
                                       : QTextOption::WrapAtWordBoundaryOrAnywhere);
    constexpr qsizetype Paragraph = 1000;
    if (text.size() <= Paragraph) {
        QPlainTextEdit::setPlainText(text);
        return;
    }
    QString shown = text;
    for (qsizetype start = 0; shown.size() - start > Paragraph;) {
        const qsizetype space = shown.lastIndexOf(u' ', start + Paragraph);
        if (space <= start) {
            // A word longer than a paragraph: it ends at the next space.
            const qsizetype next = shown.indexOf(u' ', start + Paragraph);
            if (next < 0)
                break;
            shown[next] = u'\n';
            start = next + 1;
            continue;
        }
        shown[space] = u'\n';
        start = space + 1;
    }
    QPlainTextEdit::setPlainText(shown);
}

QList<PuzzleBox::Blank> PuzzleBox::Blanks() const {
    QList<Blank> blanks;
    const QFontInfo info(font());
    const double pixels = info.pixelSize();
    // About a sixth of the letters' size thick, never thinner than 2 pixels.
    const int thickness = std::max(2, static_cast<int>(std::lround(pixels / 6.5)));
    const int drop = std::max(1, static_cast<int>(std::lround(pixels / 16.0)));
    const QPointF offset = contentOffset();
    const int bottom = viewport()->height();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF box = blockBoundingGeometry(block).translated(offset);
        if (box.top() > bottom)
            break;
        const QString text = block.text();
        QTextLayout* layout = block.layout();
        for (int l = 0; l < layout->lineCount(); ++l) {
            const QTextLine line = layout->lineAt(l);
            // Only the lines in view: a long puzzle is one paragraph of many lines.
            if (box.top() + line.y() + line.height() < 0)
                continue;
            if (box.top() + line.y() > bottom)
                break;
            const double baseline = box.top() + line.y() + line.ascent();
            const double lineBottom = box.top() + line.y() + line.height();
            for (int i = line.textStart(); i < line.textStart() + line.textLength(); ++i) {
                if (text.at(i) != u'_')
                    continue;
                const int x0 = static_cast<int>(std::lround(box.left() + line.cursorToX(i)));
                const int x1 = static_cast<int>(std::lround(box.left() + line.cursorToX(i + 1)));
                const int width = x1 - x0;
                // A gap of about a fifth of the cell, at least 2 pixels, to the next blank.
                const int gap = std::max(2, static_cast<int>(std::lround(width * 0.22)));
                const int inset = std::max(0, static_cast<int>(std::lround(width * 0.06)));
                const int y = static_cast<int>(std::lround(baseline)) + drop;
                // The face's underscore may reach a little past its cell.
                const int overhang = std::max(1, static_cast<int>(std::lround(width * 0.08)));
                Blank b;
                b.cell = QRect(QPoint(x0 - overhang, static_cast<int>(std::floor(baseline))),
                               QPoint(x1 - 1 + overhang, static_cast<int>(std::ceil(lineBottom))));
                b.mark = QRect(x0 + inset, y, std::max(1, width - inset - gap), thickness);
                b.position = block.position() + i;
                blanks.push_back(b);
            }
        }
    }
    return blanks;
}

QList<QRect> PuzzleBox::BlankRects() const {
    QList<QRect> rects;
    for (const Blank& b : Blanks())
        rects.push_back(b.mark);
    return rects;
}

void PuzzleBox::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    const QTextCursor cursor = textCursor();
    const QPalette& p = palette();
    for (const Blank& b : Blanks()) {
        if (!b.cell.intersects(event->rect()) && !b.mark.intersects(event->rect()))
            continue;
        const bool selected = cursor.hasSelection() && b.position >= cursor.selectionStart() &&
                              b.position < cursor.selectionEnd();
        // The thin underscore of the face is cleared, and the blank drawn in its place.
        painter.fillRect(b.cell, p.color(selected ? QPalette::Highlight : QPalette::Base));
        painter.fillRect(b.mark, p.color(selected ? QPalette::HighlightedText : QPalette::Text));
    }
}

} // namespace quillow
