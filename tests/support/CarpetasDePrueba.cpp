// Linked into every test program on Windows, where XDG_CONFIG_HOME means nothing:
// Qt's standard places (the per-account key among them) become test folders of their
// own, never the user's.
#include <QCoreApplication>
#include <QStandardPaths>

namespace {
void CarpetasDePrueba()
{
    QStandardPaths::setTestModeEnabled(true);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(CarpetasDePrueba)
