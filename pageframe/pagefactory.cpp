/*
 * Maps page numbers to creator functions, so registration must precede createPage for that number.
 */
#include "pagefactory.h"

#include <map>

namespace kalvix {

namespace {
std::map<int, PageCreator>& creators()
{
    // Built on first call, so registrations during static initialisation find it ready.
    static std::map<int, PageCreator> table;
    return table;
}
} // namespace

void registerPageCreator(int pageNumber, PageCreator creator) { creators()[pageNumber] = std::move(creator); }

bool hasPageCreator(int pageNumber) { return creators().count(pageNumber) != 0; }

PageWidget createPage(int pageNumber, QWidget* parent)
{
    // Unlike operator[], find adds no empty creator.
    auto it = creators().find(pageNumber);
    if (it == creators().end())
        return {};
    return it->second(parent);
}

void clearPageCreators() { creators().clear(); }

} // namespace kalvix
