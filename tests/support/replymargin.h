#pragma once

// For as long as it lives, a port opened from now on waits `ms` beyond a
// reply's wire time before it gives the request up. A test whose module
// answers late on purpose, but within the time-out, takes a wide margin, so
// that a loaded machine running many tests at once cannot turn "late" into
// "silent". The margin in force before is put back at the end.

#include <QSettings>
#include <QString>
#include <QVariant>

namespace kalvix::test {

class ReplyMargin {
public:
    explicit ReplyMargin(int ms)
    {
        QSettings s = settings();
        m_before = s.value(key());
        s.setValue(key(), ms);
    }
    ~ReplyMargin()
    {
        QSettings s = settings();
        if (m_before.isValid())
            s.setValue(key(), m_before);
        else
            s.remove(key());
    }
    ReplyMargin(const ReplyMargin&) = delete;
    ReplyMargin& operator=(const ReplyMargin&) = delete;

private:
    static QSettings settings() { return QSettings(QStringLiteral("Kalvix"), QStringLiteral("Kalvix")); }
    static QString key() { return QStringLiteral("Modbus/ResponseMarginMs"); }
    QVariant m_before;
};

} // namespace kalvix::test
