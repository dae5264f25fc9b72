/*
 * Loads Qt's own Italian translation from a given directory and returns it uninstalled, or null.
 */
#include "shell/translations.h"

#include <QTranslator>

std::unique_ptr<QTranslator> loadQtTranslation(const QString &directory)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_it"), directory))
        return nullptr;
    return translator;
}
