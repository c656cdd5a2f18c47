/*
 * Builds the two standard read declarations and sorts a finished read's results into good words
 * and failures. Both factories go through declared(), differing only in policy and message suffix;
 * other fields keep their defaults.
 */
#include "devicereaddecl.h"

namespace kalvix {

namespace {

DeviceReadDecl declared(QList<int> registers, DeviceReadDecl::Policy policy, const QString& failedSuffix)
{
    DeviceReadDecl d;
    d.registers = std::move(registers);
    d.policy = policy;
    d.failedSuffix = failedSuffix;
    return d;
}

} // namespace

DeviceReadDecl DeviceReadDecl::allOrNothing(QList<int> registers)
{
    return declared(std::move(registers), Policy::AllOrNothing, QStringLiteral(": settings not read"));
}

DeviceReadDecl DeviceReadDecl::eachShown(QList<int> registers)
{
    return declared(std::move(registers), Policy::EachShown, QStringLiteral(": not shown"));
}

QMap<int, quint16> DeviceReadResult::words() const
{
    QMap<int, quint16> w;
    for (const RegRead& r : reads)
        if (r.result.ok())
            w.insert(r.reg, r.result.value);
    return w;
}

QList<RegRead> DeviceReadResult::failed() const
{
    QList<RegRead> f;
    for (const RegRead& r : reads)
        if (!r.result.ok())
            f << r;
    return f;
}

} // namespace kalvix
