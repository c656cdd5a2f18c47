/*
 * Routes ui() to the installed interface, or to a static quiet one, so callers need no null check.
 */
#include "ui.h"

namespace kalvix {

MsgAnswer NullUserInterface::message(const QString&, MsgIcon, MsgButtons buttons, const QString&)
{
    return buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
}

void NullUserInterface::setStatus(int field, const QString& text)
{
    // Elements 1 and 2 match the field numbers; element 0 stays unused.
    if (field == 1 || field == 2)
        m_status[field] = text;
}

QString NullUserInterface::status(int field) const { return (field == 1 || field == 2) ? m_status[field] : QString(); }

namespace {
NullUserInterface g_null;
UserInterface* g_ui = &g_null;
} // namespace

UserInterface& ui() { return *g_ui; }

void installUserInterface(UserInterface* u) { g_ui = u ? u : &g_null; }

} // namespace kalvix
