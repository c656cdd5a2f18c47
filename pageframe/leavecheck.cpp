#include "leavecheck.h"

#include "ui.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QList>
#include <QTimer>

namespace kalvix {

namespace {

struct Notice {
    QPointer<QWidget> box;   // the notice goes with the box it is about
    QPointer<QWidget> modal; // the modal window in front when it was given
    bool modalAtHold = false;
    QString text;
    MsgIcon icon = MsgIcon::None;
    QString title;
};

// The notices waiting for the event that moved the keyboard to be over.
class NoticeQueue : public QObject {
public:
    static NoticeQueue& instance()
    {
        static QPointer<NoticeQueue> queue;
        if (!queue)
            queue = new NoticeQueue(qApp);
        return *queue;
    }

    void add(Notice notice)
    {
        m_notices.append(std::move(notice));
        if (!m_timer.isActive())
            m_timer.start(0);
    }

private:
    explicit NoticeQueue(QObject* parent) : QObject(parent)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &NoticeQueue::deliver);
    }

    // The first notice may be shown: no menu open, and the window in front
    // is the one that was when it was given (a file dialog a menu item
    // opened meanwhile is answered first).
    bool mayShow(const Notice& n) const
    {
        if (QApplication::activePopupWidget())
            return false;
        QWidget* modal = QApplication::activeModalWidget();
        return n.modalAtHold ? modal == n.modal : modal == nullptr;
    }

    void deliver()
    {
        if (m_showing)
            return; // the notice being shown delivers the rest when it closes
        while (!m_notices.isEmpty()) {
            if (!m_notices.first().box) {
                m_notices.removeFirst(); // the box went with its page
                continue;
            }
            if (!mayShow(m_notices.first())) {
                m_timer.start(25);
                return;
            }
            const Notice n = m_notices.takeFirst();
            m_showing = true;
            ui().message(n.text, n.icon, MsgButtons::Ok, n.title);
            m_showing = false;
        }
    }

    QList<Notice> m_notices;
    QTimer m_timer;
    bool m_showing = false;
};

// The installed interface for the length of one check: notices are queued,
// everything else goes to the interface that was installed.
class HoldingUi : public UserInterface {
public:
    explicit HoldingUi(QWidget* box) : m_inner(ui()), m_box(box) { installUserInterface(this); }
    ~HoldingUi() override { installUserInterface(&m_inner); }
    HoldingUi(const HoldingUi&) = delete;
    HoldingUi& operator=(const HoldingUi&) = delete;

    MsgAnswer message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title) override
    {
        if (buttons != MsgButtons::Ok)
            return m_inner.message(text, icon, buttons, title);
        Notice n;
        n.box = m_box;
        n.modal = QApplication::activeModalWidget();
        n.modalAtHold = n.modal != nullptr;
        n.text = text;
        n.icon = icon;
        n.title = title;
        NoticeQueue::instance().add(std::move(n));
        return MsgAnswer::Ok;
    }
    QString openFileName(const QString& title, const QString& filter) override
    {
        return m_inner.openFileName(title, filter);
    }
    QString saveFileName(const QString& title, const QString& filter, const QString& defaultSuffix) override
    {
        return m_inner.saveFileName(title, filter, defaultSuffix);
    }
    void setStatus(int field, const QString& text) override { m_inner.setStatus(field, text); }
    QString status(int field) const override { return m_inner.status(field); }
    void setBusyCursor(bool busy) override { m_inner.setBusyCursor(busy); }

private:
    UserInterface& m_inner;
    QPointer<QWidget> m_box;
};

class LeaveWatcher : public QObject {
public:
    LeaveWatcher(QWidget* box, std::function<void()> check) : QObject(box), m_box(box), m_check(std::move(check))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                const HoldingUi holding(m_box);
                m_check();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_box;
    std::function<void()> m_check;
};

} // namespace

void checkOnLeave(QWidget* box, std::function<void()> check) { new LeaveWatcher(box, std::move(check)); }

} // namespace kalvix
