/*
 * Each call opens its own QSettings, so nothing is cached between calls. Reading updates the
 * shared state, while writing touches only the store and leaves AutoScan as it is.
 */
#include "autoscan.h"

#include "state.h"

#include <QSettings>
#include <QStringList>

namespace kalvix {

namespace {
const QString kOrganisation = QStringLiteral("Kalvix");
const QString kApplication = QStringLiteral("Kalvix");
const QString kKey = QStringLiteral("AUTOSCAN");

// Strips blanks at the end only: "TRUE  " becomes "TRUE", but " TRUE" stays as it is and later
// counts as 0.
QString trimmedRight(QString text)
{
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text;
}
} // namespace

void ReadAutoScan()
{
    QSettings settings(kOrganisation, kApplication);
    if (settings.status() != QSettings::NoError)
        return;
    const QVariant stored = settings.value(kKey);
    if (!stored.isValid())
        return;
    // A text with a comma reads back as a list; take it whole.
    const QString text = trimmedRight(
        stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(QLatin1Char(',')) : stored.toString());
    // Set before the empty check, so an empty stored text still replaces RegistryStringValue.
    shared().RegistryStringValue = text;
    if (text.isEmpty())
        return;
    shared().AutoScan = text.toUpper() == QLatin1String("TRUE") ? 1 : 0;
}

void WriteAutoScan(int autoScan)
{
    QSettings settings(kOrganisation, kApplication);
    settings.setValue(kKey, autoScan != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    settings.sync();
}

} // namespace kalvix
