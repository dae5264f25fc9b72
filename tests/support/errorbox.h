#pragma once

// Looks at an error box as the user sees it: the text without the invisible break opportunities
// the box puts into long runs of characters, and whether the box and all of its text are in
// sight on the screen.

#include <QLabel>
#include <QMessageBox>
#include <QRect>
#include <QScreen>
#include <QString>

#include <limits>

// The box's text as it reads: zero-width spaces left out.
inline QString readableText(QString text)
{
    return text.remove(QChar(0x200B));
}

// Empty when the box lies within its screen's work area and its label has room for every line of
// its text; otherwise what is wrong.
inline QString errorBoxLayoutProblem(const QMessageBox *box)
{
    const QRect area = box->screen()->availableGeometry();
    const QRect frame = box->frameGeometry();
    if (!area.contains(frame)) {
        return QStringLiteral("box at %1, %2, %3 x %4 is not within the work area %5 x %6")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(area.width())
            .arg(area.height());
    }
    const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return QStringLiteral("no message label");
    const QRect room = label->contentsRect();
    const QRect needed = label->fontMetrics().boundingRect(
        QRect(0, 0, room.width(), std::numeric_limits<int>::max() / 2),
        Qt::TextWordWrap | Qt::AlignLeft, label->text());
    if (needed.width() > room.width() || needed.height() > room.height()) {
        return QStringLiteral("the text needs %1 x %2, the label has %3 x %4")
            .arg(needed.width())
            .arg(needed.height())
            .arg(room.width())
            .arg(room.height());
    }
    return {};
}
