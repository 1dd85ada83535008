#include <QDir>
#include <QStandardPaths>

// Built into every test executable (cmake/QuellixTest.cmake). Qt's standard paths are in test mode
// from the start, so no test reads or writes the user's own settings, data or caches (Qt keeps them
// under ~/.qttest instead); and the home folder ctest gives each test (HOME) exists, as a user's
// does.
namespace {

void EnterTestMode()
{
    QStandardPaths::setTestModeEnabled(true);
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        QDir().mkpath(home);
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(EnterTestMode)
