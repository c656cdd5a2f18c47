#pragma once
// ModuleLink: a page's line to its module.
//
// It owns the page's ModCom1 and does everything that goes over the line:
// the port set-up from the connection state, opening and closing with the
// reason when the port refuses, the model check on 40001, the typed single
// requests with their busy waits, the polling's block reads (PageLine), the
// one device read (devicereaddecl.h) with what the user is told of it, and
// the "page gone" rule: the link goes away with its page, and a request
// whose wait outlived it answers PageGone so that its caller touches
// nothing more.
//
// It is the one place that sets the port up: the retries by what the page
// does (lineretries.h) are applied here and nowhere else.
//
// It knows no page. What it needs of one it is given: the retries, the
// model codes it accepts, the wrong-model text, whether the page polls
// (the port then stays open and the idle paths are refused), where a
// refused change is told, and the page it serves: while another page's
// action holds the line (pages::actingPage) every idle path is refused with
// nothing sent, as the program's other commands are.

#include "devicereaddecl.h"
#include "lineretries.h"
#include "modcom.h"
#include "pageapi.h"
#include "pageline.h"
#include "regresult.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace kalvix {

struct LinkSetup {
    LineRetries retries;                             // by what the page does on the line
    QList<int> modelCodes;                           // high byte of 40001 that the page accepts
    QString wrongModelText;                          // "ERROR! Module is not <model> or communication failed"
    std::function<bool()> polling;                   // the page polls its module
    std::function<void(const QString&)> showMessage; // the page's message label
    const ModelPageApi* page = nullptr;              // the page served: its own actions never hold the line against it
};

class ModuleLink : public QObject, public PageLine {
    Q_OBJECT
public:
    ModuleLink(LinkSetup setup, QObject* parent);

    ModCom& modCom() const { return *m_modCom; }

    // --- port ---
    // The port set up for `use`: Idle and Start from the connection state
    // with their retries (Idle only while the port is closed: an open port
    // keeps the set-up it has); StartRead and Polling change the retries of
    // the open port. No open.
    void setUpFor(LineUse use);
    // The idle set-up: setUpFor(LineUse::Idle).
    void SetupModcomOCX();
    // The port as it is set up opened; false when it would not (the reason
    // in openFailure()). Tells nothing.
    bool tryOpen();
    // Why the port would not open, naming its COM number, as
    // portRefusedText() ("COM1: not found").
    QString openFailure() const;
    bool isOpen() const;
    // Set-up and open when closed. False when the port cannot be opened
    // (the reason is then in status field 1).
    bool openPort();
    // Opens the port as it is set up; the reason in status field 1 when it
    // cannot.
    bool openAsSetUp();
    void closePort();
    // Holds the port open for a stretch of requests: opens it when it is
    // closed (the reason in status field 1 and in reason() when it cannot),
    // and closes it at the end of the stretch only if it opened it.
    class PortForNow {
    public:
        explicit PortForNow(ModuleLink& link);
        ~PortForNow();
        PortForNow(const PortForNow&) = delete;
        PortForNow& operator=(const PortForNow&) = delete;
        bool isOpen() const { return m_open; }
        const QString& reason() const { return m_reason; }

    private:
        QPointer<ModuleLink> m_link;
        bool m_open = false;
        bool m_opened = false;
        QString m_reason;
    };
    // A port that would not open: which port and why ("COM1: not found").
    QString portRefusedText() const;
    // The same in a message box.
    void reportPortRefused();
    // Status field 2 text: prefix + "COM1,9600,n,8,1  Module Address:1", the
    // values read back from ModCom1.
    QString connectionText(const QString& prefix) const;

    // --- model check ---
    struct ModelCheck {
        bool answered = false;                 // 40001 was read
        bool right = false;                    // and carries one of the page's model codes
        int word = 0;                          // 40001 as read (0 when no answer)
        int release = 0;                       // its low byte
        bool gone = false;                     // the page went away during the read
        RegOutcome read = RegOutcome::NotOpen; // what became of the read of 40001
        QString reason;                        // nothing sent, or the port lost: why (RegResult::reason)
    };
    bool acceptsModelCode(int code) const { return m_setup.modelCodes.contains(code); }
    const QString& wrongModelText() const { return m_setup.wrongModelText; }
    // Reads 40001 (signed) on the open port and checks the model code.
    ModelCheck checkModel();

    // --- the polling's block reads (see PageLine) ---
    void startBlockRead(int first, int count, BlockDone done) override;
    ModCom::Step stepOf(quint64 mark, qint64 settleUs) const override { return m_modCom->stepOf(mark, settleUs); }
    // Waits until the polling's reads so far can be judged, then judges
    // them (SettlePolledReads). False when the page went away.
    bool settleBlockReads();
    // A request is on the line or held for it.
    bool lineBusy() const;

    // --- waits ---
    // The busy wait on ModCom1, counted as a wait of the page meanwhile.
    // False when the page went away during the wait: touch nothing of it then.
    bool waitWhileBusy();
    // Waits until the line is quiet: the block read on its way and what its
    // report starts have completed. False when the page went away.
    bool waitForBlockReadToFinish();
    // The report of a block read that has completed, taken now rather than
    // from the event loop.
    void takeBlockReport();
    // Whatever the module sent that no request asked for is dropped.
    void clearCommPort();
    // A wait of this link is under way.
    bool waiting() const { return m_waits > 0; }

    // --- typed register access on the open port, with the busy wait ---
    // A request whose wait outlived the page answers PageGone: the caller
    // then returns without touching the page.
    RegResult readRegister(int reg);
    // A read between the polling's block reads while its timers are off
    // (inside Start): waits until the block read on its way is done, then
    // reads in step (readInStep), only if the page still polls (NotOpen
    // otherwise).
    RegResult readWhilePolling(int reg);
    // A write the module did not confirm also puts "unable to write " + reg
    // into status field 1, unless `tellFailure` is false.
    RegResult writeRegister(int reg, quint16 value, bool tellFailure = true);
    // Reads `reg`, and only after a good read writes modify(word). The
    // result holds the word written (or the failed read's status; then
    // "unable to read " + reg + ": nothing written" is in status field 1).
    // The read and the write are one run that must keep step with the line
    // (modcom.h): a read whose reply may have been another request's
    // (OutOfStep) is a failed read.
    RegResult modifyRegister(int reg, const std::function<quint16(quint16)>& modify);
    // --- keeping step (modcom.h) ---
    // Taken before the first request of a run of reads used together.
    quint64 stepMark() const { return m_modCom->stepMark(); }
    // After the run's last request: Ok when every reply of the run was its
    // request's own, OutOfStep when one may have belonged to another
    // request, PortLost (the port named in its reason) when the port went
    // away before that was known, PageGone when the page went away during
    // the listen.
    RegResult stepKept(quint64 mark);
    // --- the gate: every word a page takes as what the module holds ---
    // comes from a run that kept step: the device read (readDevice), a read
    // before its write (modifyRegister), or one of these. They read `regs`
    // one after the other as one run and listen after it; where the run did
    // not keep step, no word of it counts (OutOfStep, or PortLost with the
    // port named). The polling's block reads are judged the same way
    // without a listen (registers.h).
    // A run that did not keep step is read once more, whole, and counts
    // only if that read is clean.
    QList<RegRead> readRun(const QList<int>& regs);
    // The rule of every run: `reads` (false: the page went away) between
    // the step mark and the listen, once more where it slipped. Ok,
    // OutOfStep, PortLost (with the port named) or PageGone.
    RegResult keepingStep(const std::function<bool()>& reads);
    RegResult readInStep(int reg);
    // "unable to read 40070 (replies out of step with their requests)", or
    // the port's own words when it went away ("COM1: not found").
    static QString readFailedText(const QList<int>& regs, const RegResult& failed);
    // An idle exchange with the page's module: refused (LineBusy) while
    // the line is in use; the port opened, the model checked, `exchange`
    // run on the open port for the page's model only, and the port closed.
    // The outcome says which of these stopped it (Ok: `exchange` ran);
    // PageGone: the page went away meanwhile.
    DeviceReadOutcome withCheckedModule(const std::function<void()>& exchange, ModelCheck* checked = nullptr);
    // The idle read-modify-write: port opened, the model checked (unless
    // `checkModel` is false: the change goes to whatever module answers),
    // `modify` applied after a good read, port closed. Refused (LineBusy)
    // while another party communicates or the page polls; NotOpen when the
    // port would not open (its reason in status field 1).
    RegResult modifyIdleRegister(int reg, const std::function<quint16(quint16)>& modify, bool checkModel = true);
    // The idle whole-word write (withCheckedModule around writeRegister):
    // another model, or none, gets nothing and the user is told so in a
    // message box (WrongModel). `thenOnPort` runs after a write the module
    // took, before the port closes. LineBusy while the line is in use
    // (another page's action at work named in status field 1), NotOpen when
    // the port would not open.
    RegResult writeIdleRegister(int reg, quint16 value, const std::function<void()>& thenOnPort = {});

    // --- device reads ---
    // The declared device read on the line (devicereaddecl.h): refused
    // (LineBusy, nothing sent) while the page polls or another party has
    // the line; otherwise the port opened when closed, the model check, the
    // reads as declared, and the port closed again. It tells the user
    // nothing: reportDeviceRead does, as the declaration says.
    DeviceReadResult readDevice(const DeviceReadDecl& read);
    // The line is not the link's to read now: the page polls (the polling
    // owns the port), another party communicates, or another page's action
    // holds the line (lineHolder).
    bool lineInUse() const;
    // The page whose action holds the line now, when it is not the page
    // served; nullptr when none.
    const ModelPageApi* lineHolder() const;
    // A command of the page, asked before it switches or sends anything:
    // true, with the refusal naming the page at work in a message box,
    // while another page's action holds the line (pages::refusedWhileLineHeld).
    bool refusedWhileHeld() const;
    // What the user is told of a device read, as declared: another model
    // (or no answer at 40001) in status field 2, the failed reads in status
    // field 1. A read that never reached the module (no port, the line
    // held) gives no verdict on it.
    void reportDeviceRead(const DeviceReadDecl& read, const DeviceReadResult& result);
    // The failed reads a device read last named in status field 1 (empty
    // when it named none).
    QString readFailureText() const { return m_readFailure; }

private:
    // The one idle exchange: the port opened (set up when closed), the
    // model checked when `check` (the check in `checked`), `body` run for
    // the page's model only (false from it: the page went away), the port
    // closed. Not refused here when the line is in use: callers say so.
    // With `inStep`, a run that ran to its end is listened after (stepKept)
    // and *inStep says whether it kept step.
    DeviceReadOutcome exchange(bool check, const std::function<bool()>& body, ModelCheck* checked = nullptr,
                               RegResult* inStep = nullptr);
    // Why a request sent nothing or lost its port, in the user's words:
    // the line's ("The line is never quiet: ...") or the port's ("COM1: not
    // found"); empty for other outcomes.
    QString lineReason(RegOutcome status, const QString& why) const;
    void setUpFromState(Retries retries);
    // A change refused because the line is in use, in status field 1:
    // "unable to write 40005: " and the page at work, or "the line is in use".
    void tellLineInUse(int reg) const;
    bool polling() const { return m_setup.polling && m_setup.polling(); }

    LinkSetup m_setup;
    ModCom* m_modCom = nullptr;
    int m_waits = 0;
    QString m_readFailure;
};

} // namespace kalvix
