#pragma once

// Qt's own texts in Italian (the edit boxes' context menu, the message box's button): the
// interface is Italian whatever the locale.

#include <QString>

#include <memory>

class QTranslator;

// Qt's Italian translation (qtbase_it) loaded from directory, not installed yet; null when there
// is none there.
std::unique_ptr<QTranslator> loadQtTranslation(const QString &directory);
