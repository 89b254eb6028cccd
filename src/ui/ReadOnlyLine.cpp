// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReadOnlyLine.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QFontMetrics>

namespace quillow {

namespace {

// Accessible interface for a ReadOnlyLine that reads every answer from the live QLineEdit, so the
// text, cursor and selection reported are always the current ones.
class AccessibleReadOnlyLine : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleReadOnlyLine(QLineEdit* line)
        : QAccessibleWidget(line, QAccessible::EditableText) {}

    QLineEdit* line() const { return static_cast<QLineEdit*>(widget()); }

    // Hands out this object itself as the text interface; any other interface type is left to the
    // base class.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The Value text is the line's own text, so a reader that asks for the value gets the whole
    // line.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return line()->text();
        return QAccessibleWidget::text(t);
    }

    // readOnly and editable follow the widget's flag, so the box would report itself editable if
    // it were ever made writable.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = line()->isReadOnly();
        s.editable = !line()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    // The text.
    QString text(int startOffset, int endOffset) const override {
        // Reversed offsets give an empty string, and mid() clips the rest: "$850" asked for 1 to
        // 10 gives "850".
        if (startOffset > endOffset)
            return {};
        return line()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(line()->text().size()); }

    // One run of attributes over the whole text: the box has a single font.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        const int count = characterCount();
        // An offset equal to the count, just past the last character, is still answered with the
        // whole run.
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = count;
        const QFont font = line()->font();
        return QStringLiteral("font-family:\"%1\";font-size:%2pt;")
            .arg(font.family())
            .arg(font.pointSizeF());
    }

    // The cursor and the selection.
    int cursorPosition() const override { return line()->cursorPosition(); }
    void setCursorPosition(int position) override { line()->setCursorPosition(position); }
    int selectionCount() const override { return line()->hasSelectedText() ? 1 : 0; }
    // There is at most one selection, and its end is its start plus its length: in "$850" with
    // "85" selected, this gives 1 to 3.
    void selection(int index, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (index != 0 || !line()->hasSelectedText())
            return;
        *startOffset = line()->selectionStart();
        *endOffset = *startOffset + static_cast<int>(line()->selectedText().size());
    }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override {
        if (index == 0)
            line()->deselect();
    }
    // QLineEdit takes a length, not an end offset; any index other than 0 is ignored.
    void setSelection(int index, int startOffset, int endOffset) override {
        if (index == 0)
            line()->setSelection(startOffset, endOffset - startOffset);
    }

    // Where the characters are on the screen.
    QRect characterRect(int offset) const override {
        const QString all = line()->text();
        // The offset just past the end has no character, so it gets an empty rectangle.
        if (offset < 0 || offset >= all.size())
            return {};
        const QFontMetrics metrics(line()->font());
        const QRect contents = line()->contentsRect();
        const int x = contents.x() + metrics.horizontalAdvance(all.left(offset));
        const int y = contents.y() + (contents.height() - metrics.height()) / 2;
        QRect r(x, y, metrics.horizontalAdvance(all.mid(offset, 1)), metrics.height());
        // The rectangle is worked out in widget coordinates and then moved to screen coordinates.
        r.moveTo(line()->mapToGlobal(r.topLeft()));
        return r;
    }
    // The point comes in screen coordinates and is mapped back to the widget before Qt finds the
    // nearest cursor position.
    int offsetAtPoint(const QPoint& point) const override {
        return line()->cursorPositionAt(line()->mapFromGlobal(point));
    }
    // Moving the cursor to the end and then to the start brings the end and then the start into
    // view, leaving the cursor at the start.
    void scrollToSubstring(int startIndex, int endIndex) override {
        line()->setCursorPosition(endIndex);
        line()->setCursorPosition(startIndex);
    }
};

// Factory that Qt asks for each object's accessible interface: it answers only for a ReadOnlyLine,
// matched by class name, and returns nullptr for everything else so Qt's own interfaces are used.
QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(ReadOnlyLine::staticMetaObject.className()))
        if (auto* line = qobject_cast<ReadOnlyLine*>(object))
            return new AccessibleReadOnlyLine(line);
    return nullptr;
}

} // namespace

ReadOnlyLine::ReadOnlyLine(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    // A static initializer runs once in the process, so the factory is installed only once however
    // many boxes are made.
    static const bool installed = [] {
        QAccessible::installFactory(MakeAccessible);
        return true;
    }();
    (void)installed;
    setReadOnly(true);
}

void ReadOnlyLine::focusInEvent(QFocusEvent* event) {
    // QLineEdit selects all on a Tab; the same focus with another reason selects nothing.
    QFocusEvent plain(event->type(), Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
}

} // namespace quillow
