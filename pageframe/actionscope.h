#pragma once
// ActionScope: marks an action of a page as running for its whole length,
// so a click that runs inside one of its waits cannot start a second action.
// The page may be gone when the action ends (only where the program itself
// takes it down; closing is refused meanwhile): then nothing is touched.

#include <QObject>
#include <QPointer>

namespace kalvix {

class ActionScope {
public:
    ActionScope(QObject* owner, bool& flag) : m_owner(owner), m_flag(flag) { m_flag = true; }
    ~ActionScope()
    {
        if (m_owner)
            m_flag = false;
    }
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

private:
    QPointer<QObject> m_owner;
    bool& m_flag;
};

} // namespace kalvix
