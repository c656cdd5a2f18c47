#pragma once
// A settings file whose lines are a page's declared words in their file
// places (WordDecl::filePosition), each a register image (a word of 40000
// may also stand as -25536). A word the module's firmware does not have is
// saved as the binder gives it, and neither checked nor shown on loading.
// The pages with such a file call these from their file hooks
// (collectFileData, checkFileData, SetupFormFromFile).

#include <QString>

namespace kalvix {

class SettingsBinder;

// Fills FileData 1..n with the words; n, or -1 with the reason in `why`
// when a word cannot be built.
int collectWordFile(const SettingsBinder& binder, QString* why);
// Why FileData 1..n cannot be loaded, empty when it can (fileValueProblem).
QString checkWordFile(const SettingsBinder& binder);
// Shows FileData 1..n, checked by checkWordFile.
void showWordFile(SettingsBinder& binder);

} // namespace kalvix
