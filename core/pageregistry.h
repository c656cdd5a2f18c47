#pragma once
// One entry per model page number, registered once at start-up by the page
// folders (page rows, settings-file lists).

#include "state.h"

#include <QtDebug>
#include <map>

namespace kalvix {

// What a registration did.
enum class Registration {
    Added,
    AlreadyThere, // the same entry was registered before: nothing changed
    Refused,      // the number holds a different entry, or is no model page
};

template <class Entry>
class PageRegistry {
public:
    // `what` names the entries in the warning a refusal gives ("page row").
    explicit PageRegistry(const char* what) : m_what(what) {}

    Registration add(int pageNumber, const Entry& entry)
    {
        if (!modelPageInfo(pageNumber)) {
            qWarning("%s refused: %d is no model page", m_what, pageNumber);
            return Registration::Refused;
        }
        const auto it = m_entries.find(pageNumber);
        if (it == m_entries.end()) {
            m_entries.emplace(pageNumber, entry);
            return Registration::Added;
        }
        if (it->second == entry)
            return Registration::AlreadyThere;
        qWarning("%s refused: page %d has a different one", m_what, pageNumber);
        return Registration::Refused;
    }
    // nullptr when the number has no entry.
    const Entry* find(int pageNumber) const
    {
        const auto it = m_entries.find(pageNumber);
        return it == m_entries.end() ? nullptr : &it->second;
    }
    void clear() { m_entries.clear(); }

private:
    const char* m_what;
    std::map<int, Entry> m_entries;
};

} // namespace kalvix
