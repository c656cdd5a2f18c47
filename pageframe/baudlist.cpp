/*
 * Refills a baud combo box or moves its selection, matching entries by device code, not by
 * position.
 */
#include "baudlist.h"

#include "baudcodes.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace kalvix {

void fillBaudList(QComboBox* list, bool sevenRates)
{
    if (!list)
        return;
    // Taken before clear() drops the selection; an empty list starts from code 1.
    const QVariant keep = list->currentIndex() >= 0 ? list->currentData() : QVariant(1);
    const QList<BaudEntry>& rates = sevenRates ? sevenBaudRates() : fiveBaudRates();
    // Keeps the list's signals quiet while the selection passes through temporary states.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const BaudEntry& e : rates)
        list->addItem(e.text, e.code);
    int i = list->findData(keep);
    if (i < 0)
        i = list->findData(1); // 9600
    list->setCurrentIndex(i);
}

void selectBaudCode(QComboBox* list, int code)
{
    if (!list)
        return;
    for (int i = 0; i < list->count(); ++i)
        if (list->itemData(i).toInt() == code)
            list->setCurrentIndex(i);
}

} // namespace kalvix
