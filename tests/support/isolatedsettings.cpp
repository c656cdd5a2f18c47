// Linked into every test program: before main() runs, the program's
// settings (QSettings, organisation and application "Kalvix") are pointed at
// a fresh folder of its own, removed when the program ends. So no test,
// whether ctest or a developer runs it, ever reads or writes the user's real
// ~/.config/Kalvix/Kalvix.conf, and every run starts from empty settings.
// A test program started by hand also runs headless unless told otherwise.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

namespace {

class IsolatedSettings {
public:
    IsolatedSettings() : m_dir(QDir::tempPath() + QStringLiteral("/kalvix-test-XXXXXX"))
    {
        if (!m_dir.isValid())
            qFatal("cannot create a settings folder for the test: %s", qPrintable(m_dir.errorString()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

private:
    QTemporaryDir m_dir;
};

const IsolatedSettings g_isolatedSettings;

} // namespace
