// Yarvel (code 9): the Pemmet module (pemmet.cpp) with three RTD inputs,
// channels 0..2; nothing of channel 3.

#include "simmodel.h"

namespace kalvix::sim::models {

SimModelDef pemmetFamily(int code, const QString& name, int channels); // pemmet.cpp

SimModelDef yarvel() { return pemmetFamily(9, QStringLiteral("Yarvel"), 3); }

} // namespace kalvix::sim::models
