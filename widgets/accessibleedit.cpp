/*
 * Exposes a TEdit to the accessibility bus through Qt's text and editable-text interfaces. Every
 * query reads the line edit live through edit(), so nothing is kept beside the widget. Offsets
 * count characters of text(), and isRange bounds reads, selections, scrolling and edits to
 * 0..characterCount(). All writes go through replaceText, which deleteText and insertText both
 * call, so the read-only check sits in one place.
 */
#include "widgets/accessibleedit.h"

#include "widgets/edit.h"

#include <QFontMetrics>

#include <algorithm>

AccessibleEdit::AccessibleEdit(TEdit *edit, QAccessible::Role role) : QAccessibleWidget(edit, role)
{
}

TEdit *AccessibleEdit::edit() const
{
    return static_cast<TEdit *>(widget());
}

// Hands out the text and editable-text views of this same object, so a client's casts all reach
// the one edit box; any other type gets the widget's own answer.
void *AccessibleEdit::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleEdit::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return edit()->text();
    return QAccessibleWidget::text(kind);
}

QAccessible::State AccessibleEdit::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // readOnly and editable come from the same flag, so the two can never disagree.
    state.readOnly = edit()->isReadOnly();
    state.editable = !edit()->isReadOnly();
    state.selectableText = true;
    return state;
}

bool AccessibleEdit::isRange(int startOffset, int endOffset) const
{
    return 0 <= startOffset && startOffset <= endOffset && endOffset <= characterCount();
}

void AccessibleEdit::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // Only index 0 exists, and only while text is selected; otherwise both offsets stay 0, an
    // empty range.
    if (selectionIndex != 0 || !edit()->hasSelectedText())
        return;
    *startOffset = edit()->selectionStart();
    *endOffset = edit()->selectionEnd();
}

int AccessibleEdit::selectionCount() const
{
    return edit()->hasSelectedText() ? 1 : 0;
}

void AccessibleEdit::addSelection(int startOffset, int endOffset)
{
    // A line edit has at most one selection: a new one replaces it.
    setSelection(0, startOffset, endOffset);
}

void AccessibleEdit::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        edit()->deselect();
}

void AccessibleEdit::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Offsets may come reversed: the check orders them, but the call below keeps them as given, so
    // (5, 2) passes a length of -3 and selects characters 2 to 4.
    if (selectionIndex != 0 ||
        !isRange(std::min(startOffset, endOffset), std::max(startOffset, endOffset)))
        return;
    edit()->setSelection(startOffset, endOffset - startOffset);
}

int AccessibleEdit::cursorPosition() const
{
    return edit()->cursorPosition();
}

void AccessibleEdit::setCursorPosition(int position)
{
    edit()->setCursorPosition(position);
}

QString AccessibleEdit::text(int startOffset, int endOffset) const
{
    // A negative end means up to the end of the text: text(3, -1) on "12345" returns mid(3, 2),
    // "45".
    if (endOffset < 0)
        endOffset = characterCount();
    if (!isRange(startOffset, endOffset))
        return {};
    return edit()->text().mid(startOffset, endOffset - startOffset);
}

int AccessibleEdit::characterCount() const
{
    return static_cast<int>(edit()->text().size());
}

QRect AccessibleEdit::characterRect(int offset) const
{
    // Offsets here are measured in the displayed text, which is what is drawn on screen.
    const QString shown = edit()->displayText();
    if (offset < 0 || offset >= shown.size())
        return {};
    // Measured from where the cursor is drawn now, which already holds the alignment, the margins
    // and how far a long text has been scrolled.
    const QFontMetrics metrics(edit()->font());
    const QRect cursor = edit()->cursorRect();
    // Shifts from the cursor by the width between the two offsets: with the cursor at 4 and offset
    // 2, x moves left by the width of characters 2 and 3. The rect is one character wide and as
    // tall as the cursor.
    const int x = cursor.center().x() + metrics.horizontalAdvance(shown.left(offset)) -
                  metrics.horizontalAdvance(shown.left(edit()->cursorPosition()));
    const QRect local(x, cursor.top(), metrics.horizontalAdvance(shown.mid(offset, 1)),
                      cursor.height());
    return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
}

int AccessibleEdit::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = edit()->mapFromGlobal(point);
    // A point outside the box gives -1; inside, the line edit picks the cursor position nearest to
    // it.
    if (!edit()->rect().contains(local))
        return -1;
    return edit()->cursorPositionAt(local);
}

void AccessibleEdit::scrollToSubstring(int startIndex, int endIndex)
{
    if (!isRange(startIndex, endIndex))
        return;
    // The box scrolls to keep its cursor in sight: its end first, then its start.
    edit()->setCursorPosition(endIndex);
    edit()->setCursorPosition(startIndex);
}

QString AccessibleEdit::attributes(int offset, int *startOffset, int *endOffset) const
{
    // The end position itself, offset == characterCount(), is accepted; outside that range both
    // ends become -1.
    if (offset < 0 || offset > characterCount()) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void AccessibleEdit::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void AccessibleEdit::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void AccessibleEdit::replaceText(int startOffset, int endOffset, const QString &text)
{
    // Read-only boxes (the results) can be read and copied, not changed, from the bus either.
    if (edit()->isReadOnly() || !isRange(startOffset, endOffset))
        return;
    QString changed = edit()->text();
    changed.replace(startOffset, endOffset - startOffset, text);
    edit()->setText(changed);
    // The cursor lands after the new text: replacing 2..4 of "abcdef" with "XYZ" gives "abXYZef"
    // with the cursor at 5.
    edit()->setCursorPosition(startOffset + static_cast<int>(text.size()));
}
