#pragma once
// PageValues: a page's values by name, for the settings files.
//
// Looks controls up by objectName among the page's widgets (a label's
// caption, a list's item data or position, a box's check) and the words
// the page declared (its SettingsBinder). Pages add their own words by
// overriding ModelPage::pageValue and falling back to it.

#include "pageapi.h"

#include <QString>
#include <QVariant>
#include <optional>

class QWidget;

namespace kalvix {

class SettingsBinder;

class PageValues {
public:
    explicit PageValues(const QWidget& page) : m_page(page) {}

    // The declared words, once the page declared them.
    void setSettings(SettingsBinder* settings) { m_settings = settings; }

    std::optional<QVariant> pageValue(const QString& key, PageValueKind kind, QString* why) const;
    bool setPageValue(const QString& key, PageValueKind kind, const QVariant& value) const;
    QString checkPageValue(const QString& key, PageValueKind kind, const QVariant& value) const;

private:
    QWidget* control(const QString& key) const;

    const QWidget& m_page;
    SettingsBinder* m_settings = nullptr;
};

} // namespace kalvix
