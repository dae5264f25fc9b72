// Linked into every Qt test: the accessibility factory installed as the application object is
// made, where the program installs it (TApplication::Initialize), for tests that build widgets
// without the application object.

#include "widgets/accessibility.h"

#include <QCoreApplication>

Q_COREAPP_STARTUP_FUNCTION(installAccessibleFactory)
