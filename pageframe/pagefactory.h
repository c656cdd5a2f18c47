#pragma once
// Page windows by page number. Each page family registers its creators once
// at start-up (registerDigitalInputPages() and the like); the shell creates
// a page the first time it is chosen.

#include <QWidget>
#include <functional>

namespace kalvix {

class ModelPageApi;

struct PageWidget {
    QWidget* widget = nullptr;   // the page window
    ModelPageApi* api = nullptr; // the same object seen by the shared services
};

using PageCreator = std::function<PageWidget(QWidget* parent)>;

void registerPageCreator(int pageNumber, PageCreator creator);
bool hasPageCreator(int pageNumber);
// An empty PageWidget when nothing is registered for that number.
PageWidget createPage(int pageNumber, QWidget* parent = nullptr);
void clearPageCreators(); // tests

// The page factory's creator of a page class: Page(QWidget* parent).
template <class Page>
PageCreator modelPageCreator()
{
    return [](QWidget* parent) {
        auto* page = new Page(parent);
        return PageWidget{page, page};
    };
}

} // namespace kalvix
