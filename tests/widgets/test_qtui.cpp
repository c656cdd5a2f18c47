/*
 * Checks the real Qt user interface: status texts, busy cursor, message boxes, notices, the save
 * dialog and file filters. A message box or file dialog holds up its caller until it is closed, so
 * the test queues a zero timer before the call. That timer fires in the box's own event loop,
 * finds it as the active modal widget, notes what it shows and presses a button. A notice returns
 * at once, so it is inspected directly after the call.
 */
#include "qtui.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kalvix;

class TestQtUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusTextKeptBeforeLabelsAndShownAfter()
    {
        // Texts set before there are labels are stored and copied over when the labels are given.
        // Fields 1 and 2 are kept; 3 is dropped and reads back empty.
        QtUserInterface qui;
        qui.setStatus(1, QStringLiteral("unable to write 40002"));
        qui.setStatus(2, QStringLiteral("Connected to Tamsel"));
        qui.setStatus(3, QStringLiteral("ignored"));
        QCOMPARE(qui.status(1), QStringLiteral("unable to write 40002"));
        QCOMPARE(qui.status(3), QString());

        QLabel f1, f2;
        qui.setStatusFields(&f1, &f2);
        QCOMPARE(f1.text(), QStringLiteral("unable to write 40002"));
        QCOMPARE(f2.text(), QStringLiteral("Connected to Tamsel"));
        qui.setStatus(2, QString());
        QCOMPARE(f2.text(), QString());
        QCOMPARE(qui.status(2), QString());

        // A status label that goes away is simply no longer written.
        {
            QLabel gone;
            qui.setStatusFields(&gone, &f2);
        }
        // The first label was destroyed while still registered. Writing to field 1 must not touch
        // it, but the text is stored all the same.
        qui.setStatus(1, QStringLiteral("still kept"));
        QCOMPARE(qui.status(1), QStringLiteral("still kept"));
    }

    void busyCursorNests()
    {
        QtUserInterface qui;
        QVERIFY(!QApplication::overrideCursor());
        {
            // This object lives through all the calls below, yet the cursor is gone after the
            // second release, so it adds nothing to the count kept by qui.
            BusyCursor outer;
            qui.setBusyCursor(true);
            qui.setBusyCursor(true);
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            // The cursor follows a count: two requests and one release leave 1 and the wait cursor
            // stays; the second release brings it to 0 and removes it.
            qui.setBusyCursor(false);
            QVERIFY(QApplication::overrideCursor());
            qui.setBusyCursor(false);
            QVERIFY(!QApplication::overrideCursor());
            qui.setBusyCursor(false); // one too many: ignored
            QVERIFY(!QApplication::overrideCursor());
        }
        // If the surplus release had been counted, the depth would be -1 here and the next request
        // would not show the cursor.
        QCOMPARE(qui.busyDepth(), 0);
    }

    void messageBoxTitleIconButtonsAndAnswer_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("expectedIcon");
        QTest::addColumn<int>("expectedAnswer");
        // The enum values travel through the table as int and are cast back in the test. A press
        // of -1 stands for the Esc key, and Exclamation is shown with Qt's Warning icon.
        QTest::newRow("ok") << int(MsgIcon::Information) << int(MsgButtons::Ok) << int(QMessageBox::Ok)
                            << int(QMessageBox::Information) << int(MsgAnswer::Ok);
        QTest::newRow("yes") << int(MsgIcon::Question) << int(MsgButtons::YesNo) << int(QMessageBox::Yes)
                             << int(QMessageBox::Question) << int(MsgAnswer::Yes);
        QTest::newRow("no") << int(MsgIcon::Exclamation) << int(MsgButtons::YesNo) << int(QMessageBox::No)
                            << int(QMessageBox::Warning) << int(MsgAnswer::No);
        QTest::newRow("cancel") << int(MsgIcon::Critical) << int(MsgButtons::OkCancel) << int(QMessageBox::Cancel)
                                << int(QMessageBox::Critical) << int(MsgAnswer::Cancel);
        // Esc on a yes/no question answers no.
        QTest::newRow("esc") << int(MsgIcon::Question) << int(MsgButtons::YesNo) << -1 << int(QMessageBox::Question)
                             << int(MsgAnswer::No);
    }
    void messageBoxTitleIconButtonsAndAnswer()
    {
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(int, expectedIcon);
        QFETCH(int, expectedAnswer);

        QtUserInterface qui;
        QString title, text;
        int shownIcon = -1;
        bool found = false;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            found = true;
            title = box->windowTitle();
            text = box->text();
            shownIcon = box->icon();
            if (press < 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::StandardButton(press))->click();
        });
        const MsgAnswer a =
            qui.message(QStringLiteral("Communication must be stopped"), MsgIcon(icon), MsgButtons(buttons));
        // Shows that the timer really met a message box, so the values compared below were read
        // from it.
        QVERIFY(found);
        QCOMPARE(title, QStringLiteral("Kalvix"));
        QCOMPARE(text, QStringLiteral("Communication must be stopped"));
        QCOMPARE(shownIcon, expectedIcon);
        QCOMPARE(int(a), expectedAnswer);
    }

    // A notice is not waited for: the call returns with its box shown,
    // modal to the window it belongs to, and the box goes when it is closed.
    void noticeReturnsWithItsBoxShown()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QtUserInterface qui(&window);
        qui.notice(QStringLiteral("The Ulvane page is communicating with its module: wait until it has finished."),
                   MsgIcon::Exclamation);
        // Found as a child of the window, which shows that the box belongs to it. The QPointer
        // turns null when the box is deleted.
        QPointer<QMessageBox> box = window.findChild<QMessageBox*>();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->windowTitle(), QStringLiteral("Kalvix"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        box->button(QMessageBox::Ok)->click();
        // Retried because the box may be deleted a little later from the event loop, not within
        // click().
        QTRY_VERIFY(!box);
    }

    // The save dialog adds the default suffix to a typed "foo" before it
    // asks about replacing: the question names foo.txt, "No" keeps the
    // dialog open (then cancelled: no name), "Yes" returns foo.txt. The
    // same when the name is typed as a full path into the folder the
    // dialog shows (Save stays available, Return asks).
    void saveDialogAsksAboutTheNameItReturns_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("ownFolder");
        QTest::newRow("no") << false << false;
        QTest::newRow("yes") << true << false;
        QTest::newRow("own folder, no") << false << true;
        QTest::newRow("own folder, yes") << true << true;
    }
    void saveDialogAsksAboutTheNameItReturns()
    {
        QFETCH(bool, replace);
        QFETCH(bool, ownFolder);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString existing = dir.filePath(QStringLiteral("foo.txt"));
        {
            // The inner block closes the file, so its content is on disk before a dialog looks at
            // the folder.
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        QtUserInterface qui;
        const QString filter = QStringLiteral("Text Files (*.txt) | *.txt");
        if (ownFolder) {
            // A name saved there before: the next dialog opens in that folder.
            QTimer::singleShot(0, this, [&] {
                // The lookups by object name reach into Qt's own file dialog; a native system
                // dialog would offer no such widgets.
                if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                        ->setText(dir.filePath(QStringLiteral("other")));
                    // Accepting is queued so that the dialog first finishes handling the new text.
                    // No other.txt exists, so no question comes up, and the suffix is added to the
                    // typed name.
                    QTimer::singleShot(0, dialog, &QDialog::accept);
                }
            });
            QCOMPARE(qui.saveFileName(QString(), filter, QStringLiteral("txt")),
                     dir.filePath(QStringLiteral("other.txt")));
        }
        QString question;
        bool typed = false;
        bool saveEnabled = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
            if (!edit || !buttons)
                return;
            // Canonical paths are compared because a temporary folder may be reached through a
            // link and then have two spellings.
            if (ownFolder && QDir(dialog->directory()).canonicalPath() != QDir(dir.path()).canonicalPath())
                return;
            typed = true;
            edit->setFocus();
            edit->clear();
            // Typed key by key, so the dialog reacts as it does for a user, including its
            // completion and the state of its Save button, which is read after the pending events
            // are handled.
            QTest::keyClicks(edit, dir.filePath(QStringLiteral("foo")));
            QApplication::processEvents();
            saveEnabled = buttons->button(QDialogButtonBox::Save)->isEnabled();
            // Queued before Return is pressed, because that key opens the question and keyClick()
            // does not come back until it is answered. The dialog pointer is captured by value, as
            // it is a local of the outer lambda.
            QTimer::singleShot(0, this, [&, dialog] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    question = box->text();
                    box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                }
                // After "No" the save dialog is still open and saveFileName() would wait for ever,
                // so it is cancelled. The same happens if no question came up, so the test fails
                // on its checks and does not hang. With the dialog as context, the call is dropped
                // if the dialog has gone.
                if (!replace || question.isEmpty())
                    QTimer::singleShot(0, dialog, &QDialog::reject);
            });
            QTest::keyClick(edit, Qt::Key_Return);
        });
        const QString name = qui.saveFileName(QString(), filter, QStringLiteral("txt"));
        QVERIFY(typed);
        QVERIFY(saveEnabled);
        QVERIFY2(question.contains(QStringLiteral("foo.txt")), qPrintable(question));
        // A "Yes" returns the full path with the suffix, though only foo was typed; a cancelled
        // dialog returns an empty name.
        QCOMPARE(name, replace ? existing : QString());
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Holds for "Yes" as well: the dialog hands back a name and leaves the file's content to
        // its caller.
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }

    void fileFilters_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("qt") << "Text files (*.txt);;All files (*)"
                            << "Text files (*.txt);;All files (*)";
        // Pipe text comes in pairs of label and pattern. A label that already carries its pattern
        // in brackets is not given it twice, and *.* becomes the plain * that Qt uses for all
        // files.
        QTest::newRow("pipes") << "Text files (*.txt)|*.txt|All files|*.*"
                               << "Text files (*.txt);;All files (*)";
        // Qt separates the patterns of one filter by spaces and whole filters by ;;, so the
        // semicolon inside the pattern has to become a space.
        QTest::newRow("several") << "Data|*.txt;*.dat"
                                 << "Data (*.txt *.dat)";
    }
    void fileFilters()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(QtUserInterface::qtFilter(in), out);
    }
};

QTEST_MAIN(TestQtUi)
#include "test_qtui.moc"
