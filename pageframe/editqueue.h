#pragma once
// EditQueue: the one edit policy for a setting the user changes.
//
// While the page polls, bits of a register become what the user chose
// through a read-modify-write with the polling paused. An edit that comes
// while another waits for the module is queued and runs after it, on a
// fresh read, so no edit is lost; `done` gets each edit's result (the word
// written). Edits still queued when the polling stops are dropped (done
// with NotOpen).
//
// A page whose module takes such a change also while the page is idle asks
// for IdleEdit::Module: an edit made while idle opens the port, checks the
// model (another model: WrongModel, nothing written), runs the same
// read-modify-write and closes the port again. IdleEdit::ModuleUnchecked
// does the same without the model check, for a page whose clicks go to
// whatever module answers. Such an edit is refused (LineBusy) while
// another party communicates; NotOpen when the port would not open.
//
// A whole word the user typed (a counter preset, an output value) takes the
// same path with writeWord: written as it stands, no read before it.
//
// The queue sends through the page's ModuleLink and learns whether the page
// polls, and pauses its polling, through PageHooks.
//
// Writes that change no setting of the user's are not edits and do not
// queue here: Write EEPROM's sequence and Module Reset (PageActions), the
// calibration dialog's m and q. They go through the same ModuleLink.

#include "regresult.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

namespace kalvix {

class ModuleLink;
class PageHooks;

class EditQueue : public QObject {
    Q_OBJECT
public:
    EditQueue(ModuleLink& link, PageHooks& hooks, QObject* parent);

    enum class IdleEdit {
        Skip,
        Module,
        ModuleUnchecked
    };
    void editBits(int reg, quint16 mask, quint16 bits, std::function<void(const RegResult&)> done,
                  IdleEdit idle = IdleEdit::Skip);
    // The same policy for a change that depends on the word the module
    // holds (an output toggled): `change` gets each fresh read.
    void editWord(int reg, std::function<quint16(quint16)> change, std::function<void(const RegResult&)> done,
                  IdleEdit idle = IdleEdit::Skip);
    // A whole word written as it is. Idle (IdleEdit::Module; Unchecked is
    // taken as Module: a typed word goes to the page's model only) the port
    // is opened and the model checked; another model (or none) gets
    // nothing, the user is told in a message box and `done` sees
    // WrongModel. `thenOnPort` runs after an idle write the module took,
    // before the port closes (a read-back of what it holds now).
    void writeWord(int reg, quint16 value, std::function<void(const RegResult&)> done, IdleEdit idle = IdleEdit::Skip,
                   std::function<void()> thenOnPort = {});

    // An edit is under way.
    bool running() const { return m_running; }

private:
    struct PendingEdit {
        int reg;
        std::function<quint16(quint16)> change;
        std::function<void(const RegResult&)> done;
        IdleEdit idle;
        std::optional<quint16> word; // a whole word: written without a read
        std::function<void()> thenOnPort;
    };

    void enqueue(PendingEdit edit);

    ModuleLink& m_link;
    PageHooks& m_hooks;
    QList<PendingEdit> m_edits; // live edits waiting their turn
    bool m_running = false;
};

} // namespace kalvix
