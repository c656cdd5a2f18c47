#pragma once
// Rows of one program shared among several ctest entries that run side by
// side: KALVIX_TEST_GROUP="Gaveth-Wexlin" keeps the rows of those pages
// only; unset, every row runs (kalvix_add_test's GROUPS sets it).

#include <QString>
#include <QStringList>
#include <QtTest>

namespace kalvix::test {

// The pages this run takes its rows from (all when no group is set).
inline QStringList groupPages()
{
    return qEnvironmentVariable("KALVIX_TEST_GROUP").split(QLatin1Char('-'), Qt::SkipEmptyParts);
}

inline bool inGroup(const char* model)
{
    const QStringList group = groupPages();
    return group.isEmpty() || group.contains(QLatin1String(model));
}

// A group that names a page without rows would quietly run nothing of it:
// the complaint about the first such page (`models`: the pages with rows),
// empty when there is none.
inline QString pageWithoutRows(const QStringList& models)
{
    for (const QString& model : groupPages())
        if (!models.contains(model))
            return QStringLiteral("KALVIX_TEST_GROUP names %1, which has no rows").arg(model);
    return {};
}

} // namespace kalvix::test

// A test function none of whose rows belong to this run's pages.
#define SKIP_WITHOUT_ROWS()                                                                                            \
    do {                                                                                                               \
        if (!QTest::currentDataTag())                                                                                  \
            QSKIP("no rows of this run's pages");                                                                      \
    } while (false)
