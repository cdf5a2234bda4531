#include "globals.h"

#include <QTest>

#include <optional>

class TestGlobals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The account test may end while the send window still sends: the flag
    // stays set until the last holder lets go, and a hold counts once.
    void sendingMailStaysSetWhileAnyoneHoldsIt()
    {
        QCOMPARE(Globals::g_bSendingMail, qint16(0));
        Globals::SendingMailHold sendWindow;
        std::optional<Globals::SendingMailHold> accountTest;
        accountTest.emplace();

        sendWindow.take();
        accountTest->take();
        accountTest->take();
        QCOMPARE(Globals::g_bSendingMail, qint16(-1));

        accountTest->release();
        accountTest->release();
        QCOMPARE(Globals::g_bSendingMail, qint16(-1));

        accountTest->take();
        sendWindow.release();
        QCOMPARE(Globals::g_bSendingMail, qint16(-1));
        accountTest.reset(); // a window closed while holding releases its hold
        QCOMPARE(Globals::g_bSendingMail, qint16(0));
        QVERIFY(!sendWindow.isHeld());
    }
};

QTEST_GUILESS_MAIN(TestGlobals)
#include "tst_globals.moc"
