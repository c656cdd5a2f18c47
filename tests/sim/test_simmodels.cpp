// Register maps, EEPROM copies and restart of the simulated models.

#include "simline.h"
#include "simmodel.h"
#include "simmodule.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using namespace kalvix::sim;
using namespace simtest;

// Each test builds its own SimModule and, where it talks over the line, a Line declared after it,
// so the port closes before the module goes. In models with EEPROM copies the copy of a working
// register lies 64 registers up, as 40072 for 40008, and is taken over at a restart.
class TestSimModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tamselPowerOnMap()
    {
        SimModule sim;
        sim.setModel(QStringLiteral("Tamsel"));
        sim.setFirmware(3);
        sim.setAddress(5);
        sim.setBaud(38400);
        sim.setParity('e');
        QVERIFY(sim.start());
        Line line;
        QVERIFY(line.open(sim.linkPath(), 38400));
        // 27 bytes are 5 of frame and 11 registers. 40001 holds model 1 and firmware 3, 40009 is
        // 0x0008 for even parity, and 40010 is 0x0305, baud code 3 (38400) over address 5.
        QCOMPARE(line.exchange(readReq(5, 40001, 11), 27),
                 readReply(5, {0x0103, 0, 0, 0, 0, 0, 0, 1, 0x0008, 0x0305, 0}));
        QCOMPARE(line.exchange(readReq(5, 40072, 3), 11), readReply(5, {1, 0x0008, 0x0305}));
        QCOMPARE(sim.resetRegister(), 40011);
    }

    // Write EEPROM then Module Reset, as the page does it, over the line.
    void tamselResetTakesEepromCopies_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::newRow("module takes its new address and baud") << true;
        QTest::newRow("module keeps the link's settings") << false;
    }

    void tamselResetTakesEepromCopies()
    {
        QFETCH(bool, follow);
        SimModule sim;
        sim.setModel(QStringLiteral("Tamsel"));
        sim.setFollowSettingsWord(follow);
        sim.setReg(40002, 0x1F15); // overflow flags and inputs
        // Nonzero values, so that the zeros after the reset prove the clearing.
        for (int r = 40003; r <= 40007; ++r)
            sim.setReg(r, quint16(r));
        QVERIFY(sim.start());
        Line line;
        QVERIFY(line.open(sim.linkPath(), 9600));

        // Written in turn: 20 for 40008, odd parity (0x0018) for 40009, and 0x0207 for 40010,
        // which is baud code 2 (19200) and address 7.
        for (auto [reg, value] : {std::pair{40072, 20}, {40073, 0x0018}, {40074, (2 << 8) | 7}})
            QCOMPARE(line.exchange(writeReq(1, reg, value), 8), writeReq(1, reg, value));
        QCOMPARE(sim.reg(40008), quint16(1)); // working registers wait for the reset
        QCOMPARE(sim.reg(40010), quint16(0x0101));

        QSignalSpy restarted(&sim, &SimModule::restarted);
        QCOMPARE(line.exchange(writeReq(1, 40011, 1), 8), writeReq(1, 40011, 1)); // answered at the old settings
        QCOMPARE(restarted.size(), 1);
        QCOMPARE(sim.reg(40008), quint16(20));
        QCOMPARE(sim.reg(40009), quint16(0x0018));
        QCOMPARE(sim.reg(40010), quint16(0x0207));
        QCOMPARE(sim.reg(40002), quint16(0x0015)); // overflow cleared, inputs as they are
        for (int r = 40003; r <= 40007; ++r)
            QCOMPARE(sim.reg(r), quint16(0));
        QCOMPARE(sim.reg(40011), quint16(0));

        if (follow) {
            QCOMPARE(sim.address(), 7);
            QCOMPARE(sim.baud(), 19200);
            QCOMPARE(sim.parity(), 'o');
            // Address and rate are changed one at a time: address 1 stays unanswered at 9600 and
            // at 19200, and address 7 at 19200 gets through. The port's parity is left as opened
            // although the module is now odd.
            QCOMPARE(line.exchange(readReq(1, 40008, 1), 1, 120), QByteArray());
            QVERIFY(line.port.setBaudRate(19200));
            QCOMPARE(line.exchange(readReq(1, 40008, 1), 1, 120), QByteArray());
            QCOMPARE(line.exchange(readReq(7, 40008, 1), 7), readReply(7, {20}));
        } else {
            // The registers took the new words above, yet the module goes on at address 1 and 9600
            // baud; setFollowSettingsWord(false) separates the two.
            QCOMPARE(sim.address(), 1);
            QCOMPARE(sim.baud(), 9600);
            QCOMPARE(line.exchange(readReq(1, 40008, 1), 7), readReply(1, {20}));
        }
    }

    void tamselWordWithoutRateKeepsBaud()
    {
        SimModule sim;
        sim.setModel(QStringLiteral("Tamsel"));
        // The two halves of the word are judged apart: 0x0509 brings address 9 but leaves 9600
        // baud, and 0x0600 below brings 1200 baud but leaves address 9.
        sim.setReg(40074, (5 << 8) | 9); // code 5 names no rate
        sim.restart();
        QCOMPARE(sim.baud(), 9600);
        QCOMPARE(sim.address(), 9);
        sim.setReg(40074, (6 << 8) | 0); // address 0 is no address
        sim.restart();
        QCOMPARE(sim.baud(), 1200);
        QCOMPARE(sim.address(), 9);
    }

    void ulvaneRegisterMap()
    {
        SimModule sim;
        sim.setModel(QStringLiteral("Ulvane"));
        sim.setFirmware(2);
        sim.setAddress(3);
        sim.setBaud(38400);
        // The low word goes to the lower register: 70000 is 0x11170, so 40011 gets 0x1170 and
        // 40012 gets 1. In the same way 0x80000001 becomes 1 in 40013 and 0x8000 in 40014.
        sim.setReg32(40011, 70000);       // counter of input 9
        sim.setReg32(40013, 0x8000'0001); // counter of input 10
        QCOMPARE(sim.reg32(40011), quint32(70000));
        QVERIFY(sim.start());
        Line line;
        QVERIFY(line.open(sim.linkPath(), 38400));
        QCOMPARE(line.exchange(readReq(3, 40011, 9), 23),
                 readReply(3, {quint16(70000 & 0xFFFF), 1, 1, 0x8000, 0, 0, 0, 0x0201, 1}));
        QCOMPARE(line.exchange(readReq(3, 40020, 3), 11), readReply(3, {0, 0x0303, 0}));
        // These are the copies of 40018 to 40021 with the same power-on values; 0x0303 is baud
        // code 3 over address 3.
        QCOMPARE(line.exchange(readReq(3, 40082, 4), 13), readReply(3, {0x0201, 1, 0, 0x0303}));
        QCOMPARE(sim.resetRegister(), 40022);
    }

    void ulvaneResetTakesEepromCopies()
    {
        SimModule sim;
        sim.setModel(QStringLiteral("Ulvane"));
        for (int r = 40003; r <= 40017; ++r)
            sim.setReg(r, 1000);
        sim.setReg(40002, 0x03FF);
        QVERIFY(sim.start());
        Line line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        // The page's order: flags, measure types, baud/address, filter.
        for (auto [reg, value] : {std::pair{40084, 0x0118}, {40082, 0x3912}, {40085, 0x0605}, {40083, 50}})
            QCOMPARE(line.exchange(writeReq(1, reg, value), 8), writeReq(1, reg, value));
        QCOMPARE(sim.reg(40020), quint16(0));
        // Answered at address 1 and 9600 baud, before the module moves to address 5 and 1200 baud,
        // which the word 0x0605 asks for.
        QCOMPARE(line.exchange(writeReq(1, 40022, 1), 8), writeReq(1, 40022, 1));

        QCOMPARE(sim.reg(40018), quint16(0x3912));
        QCOMPARE(sim.reg(40019), quint16(50));
        QCOMPARE(sim.reg(40020), quint16(0x0118));
        QCOMPARE(sim.reg(40021), quint16(0x0605));
        for (int r = 40003; r <= 40017; ++r)
            QCOMPARE(sim.reg(r), quint16(0));
        QCOMPARE(sim.reg(40002), quint16(0x03FF));
        QCOMPARE(sim.address(), 5);
        QCOMPARE(sim.baud(), 1200);
        QCOMPARE(sim.parity(), 'o');
        QVERIFY(line.port.setBaudRate(1200));
        QCOMPARE(line.exchange(readReq(5, 40019, 1), 7), readReply(5, {50}));
    }

    // Every registered model with EEPROM copies does what its declaration
    // says, over the line: its code in 40001, its power-on values in the
    // register and its copy, a settings copy taken at the restart its reset
    // register makes, what the restart clears, its baud/address and flag
    // words followed.
    void registeredModelsFollowTheirDeclaration_data()
    {
        QTest::addColumn<int>("code");
        // The rows come from the model table itself, so a model added there with EEPROM copies is
        // tested without a change here.
        for (const SimModelDef& m : simModelDefs())
            if (m.eepromCopies)
                QTest::newRow(qPrintable(m.name)) << m.code;
    }

    // Takes the expected values from the model's SimModelDef: checks the power-on values, prepares
    // registers whose change will show, writes the copies over the line, restarts and compares.
    // commWord, parity and resetRegister count as absent when their register is 0.
    void registeredModelsFollowTheirDeclaration()
    {
        QFETCH(int, code);
        const SimModelDef m = simModelDefByCode(code);
        SimModule sim;
        sim.setModelCode(code);
        sim.setFirmware(4);
        QCOMPARE(sim.modelName(), m.name);
        QCOMPARE(sim.resetRegister(), m.resetRegister);
        for (const SimRegValue& v : m.powerOn) {
            QCOMPARE(sim.reg(v.reg), v.value);
            QCOMPARE(sim.reg(v.reg + 64), v.value);
        }
        // A settings register with no other role in the declaration.
        auto plain = [&m](int r) {
            // Registers cleared at a restart, the two communication words and the reset register
            // are ruled out, because the test value would be lost there or would change the link
            // settings.
            for (const SimRegClear& c : m.restartClears)
                if (r >= c.first && r <= c.last)
                    return false;
            return r != m.commWord.reg && r != m.parity.reg && r != m.resetRegister;
        };
        // A model that lists no settings registers is tried with three ordinary ones instead.
        const QVector<int> candidates = m.settingsRegs.isEmpty() ? QVector<int>{40003, 40004, 40005} : m.settingsRegs;
        const auto setting = std::find_if(candidates.begin(), candidates.end(), plain);
        // Without a match setting would be the end iterator, which must not be dereferenced as the
        // next line does.
        QVERIFY(setting != candidates.end());
        const quint16 working = sim.reg(*setting);
        // Filled with ones so that the restart has something to clear in each bit. What is left is
        // then exactly the mask c.keep, compared further down.
        for (const SimRegClear& c : m.restartClears)
            for (int r = c.first; r <= c.last; ++r)
                sim.setReg(r, 0xFFFF);
        if (m.resetRegister)
            sim.setReg(m.resetRegister, 5);

        QVERIFY(sim.start());
        Line line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        QCOMPARE(line.exchange(readReq(1, 40001, 1), 7), readReply(1, {quint16(code * 256 + 4)}));
        QVector<std::pair<int, int>> copies{{*setting + 64, 0x1234}};
        // Baud code 2 and address 9 are moved to where the model keeps them: with codeShift 8 and
        // addressShift 0 the word is 0x0209. The rate expected later is 19200.
        if (m.commWord.reg)
            copies.append({m.commWord.reg + 64, (2 << m.commWord.codeShift) | (9 << m.commWord.addressShift)});
        // Parity on and odd together mean 'o'; with onBit 3 and oddBit 4 the word is 0x0018.
        if (m.parity.reg)
            copies.append({m.parity.reg + 64, (1 << m.parity.onBit) | (1 << m.parity.oddBit)});
        for (auto [reg, value] : copies)
            QCOMPARE(line.exchange(writeReq(1, reg, value), 8), writeReq(1, reg, value));
        QCOMPARE(sim.reg(*setting), working); // the working register waits for the restart

        QSignalSpy restarted(&sim, &SimModule::restarted);
        // A model with a reset register must restart from the write, and its echo still comes at
        // the old settings. One without is restarted by a direct call.
        if (m.resetRegister)
            QCOMPARE(line.exchange(writeReq(1, m.resetRegister, 1), 8), writeReq(1, m.resetRegister, 1));
        else
            sim.restart();
        QCOMPARE(restarted.size(), 1);
        QCOMPARE(sim.reg(*setting), quint16(0x1234));
        for (const SimRegClear& c : m.restartClears)
            for (int r = c.first; r <= c.last; ++r)
                QCOMPARE(sim.reg(r), c.keep);
        if (m.resetRegister)
            QCOMPARE(sim.reg(m.resetRegister), quint16(0));
        QCOMPARE(sim.address(), m.commWord.reg ? 9 : 1);
        QCOMPARE(sim.baud(), m.commWord.reg ? 19200 : 9600);
        QCOMPARE(sim.parity(), m.parity.reg ? 'o' : 'n');
    }

    // A model without EEPROM copies (Presko) takes every write at once; its
    // address (high byte of 40010), parity (code in bits 0..1 of 40010) and
    // baud code (bits 8..10 of 40011) change only at a power restart, and the
    // other bits of both words are kept as written.
    void modelWithoutCopiesFollowsAtRestart()
    {
        SimModule sim;
        sim.setModel(QStringLiteral("Presko"));
        sim.setFirmware(7);
        QCOMPARE(sim.resetRegister(), 0);
        // 13 * 256 + 7, the model code over the firmware. The firmware appears again in 40023.
        QCOMPARE(sim.reg(40001), quint16(0x0D07));
        QCOMPARE(sim.reg(40023), quint16(7));
        QCOMPARE(sim.reg(40010), quint16(0x0100));
        QCOMPARE(sim.reg(40011), quint16(0x0100));
        // The low four bits are set to show that later changes of the baud code leave them alone;
        // the 0x0F is still there at the end of the test.
        sim.setReg(40011, 0x010F);
        sim.setParity('e');
        QCOMPARE(sim.reg(40010), quint16(0x0101));

        QVERIFY(sim.start());
        Line line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        // 0xC802 is address 200 with parity code 2 (odd), and 0x030F is baud code 3 (38400) with
        // the other bits set.
        for (auto [reg, value] : {std::pair{40010, 0xC802}, std::pair{40011, 0x030F}, std::pair{40013, 40000}})
            QCOMPARE(line.exchange(writeReq(1, reg, value), 8), writeReq(1, reg, value));
        QCOMPARE(sim.reg(40013), quint16(40000)); // at once
        QCOMPARE(sim.reg(40013 + 64), quint16(0));
        QCOMPARE(sim.address(), 1); // until the power restarts
        QCOMPARE(sim.baud(), 9600);
        QCOMPARE(sim.parity(), 'e');

        sim.restart();
        QCOMPARE(sim.address(), 200);
        QCOMPARE(sim.baud(), 38400);
        QCOMPARE(sim.parity(), 'o');
        QCOMPARE(sim.reg(40011), quint16(0x030F));
        QCOMPARE(sim.reg(40013), quint16(40000));

        // The setters write back into the same words: address 5 gives 0x0502 and keeps parity code
        // 2; 2400 baud is code 7 and gives 0x070F.
        sim.setAddress(5);
        sim.setBaud(2400);
        QCOMPARE(sim.reg(40010), quint16(0x0502));
        QCOMPARE(sim.reg(40011), quint16(0x070F));
    }

    // A model without a declared list of settings: a restart takes the
    // copies written since power-on, and leaves the others.
    void genericModelTakesWrittenCopies()
    {
        SimModule sim;
        sim.setModelCode(42);
        sim.setReg(40003, 11);
        sim.setReg(40004, 22);
        QVERIFY(sim.start());
        Line line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        // 40067 is the copy of 40003, and having been written is what makes the restart take it
        // over.
        QCOMPARE(line.exchange(writeReq(1, 40067, 33), 8), writeReq(1, 40067, 33));
        sim.restart();
        QCOMPARE(sim.reg(40003), quint16(33));
        QCOMPARE(sim.reg(40004), quint16(22)); // its copy was never written
        QCOMPARE(sim.address(), 1);
    }

    void codeOutsideTheTable()
    {
        SimModule sim;
        sim.setModelCode(42);
        sim.setFirmware(1);
        // A code missing from the table is accepted: the name is made from the number and there is
        // no reset register.
        QCOMPARE(sim.modelName(), QStringLiteral("Model42"));
        QCOMPARE(sim.resetRegister(), 0);
        QCOMPARE(sim.reg(40001), quint16(42 * 256 + 1));
    }

    void animationMovesInputsAndCounters_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("counterReg");
        QTest::newRow("Tamsel") << QStringLiteral("Tamsel") << 40003;
        QTest::newRow("Ulvane") << QStringLiteral("Ulvane") << 40003;
    }

    void animationMovesInputsAndCounters()
    {
        QFETCH(QString, model);
        QFETCH(int, counterReg);
        SimModule sim;
        sim.setModel(model);
        sim.setAnimate(true);
        // Changes arrive with time, so the macro polls until the condition holds or its time limit
        // fails the test. The module is not started here: the animation works without start().
        QTRY_VERIFY(sim.reg(40002) != 0);
        QTRY_VERIFY(sim.reg(counterReg) >= 2);
        if (model == QLatin1String("Ulvane")) {
            QTRY_VERIFY(sim.reg32(40011) > 0);
            QTRY_VERIFY(sim.reg(40016) != 0);
        }
        sim.setAnimate(false);
    }

    // Every model with a demo moves some of its registers (the thermocouple
    // modules their raw readings, shown as values at the next read).
    void everyDemoMoves_data()
    {
        QTest::addColumn<int>("code");
        for (const SimModelDef& m : simModelDefs())
            if (m.animate)
                QTest::newRow(qPrintable(m.name)) << m.code;
    }
    void everyDemoMoves()
    {
        QFETCH(int, code);
        SimModule sim;
        sim.setModelCode(code);
        auto snapshot = [&sim] {
            QVector<quint16> regs;
            for (int r = 40002; r <= 40064; ++r)
                regs << sim.reg(r);
            return regs;
        };
        const QVector<quint16> before = snapshot();
        sim.setAnimate(true);
        // A new snapshot is taken at each poll, and it is enough that one register differs.
        QTRY_VERIFY(snapshot() != before);
        sim.setAnimate(false);
    }
};

QTEST_GUILESS_MAIN(TestSimModels)
#include "test_simmodels.moc"
