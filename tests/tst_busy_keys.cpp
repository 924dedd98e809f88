// Exact busy marks: a request is busy only under its own identifier.

#include "state/busy_keys.h"

#include <QTest>

using namespace ilv;

class TestBusyKeys : public QObject {
    Q_OBJECT
private slots:
    void exactIdentifiers()
    {
        BusyKeys busy;
        QVERIFY(busy.isEmpty());
        QVERIFY(!busy.isBusy(QString()));
        busy.replace("r12", "approve");
        QVERIFY(busy.isBusy("r12"));
        QVERIFY(busy.isBusy("r12", "approve"));
        QVERIFY(!busy.isBusy("r12", "decline"));
        QVERIFY(!busy.isBusy("r1"));
        QVERIFY(!busy.isBusy(""));
        QVERIFY(!busy.isBusy("r12:approve"));
        // An identifier holding the separator of a textual key stays apart.
        busy.replace("a:b", "decline");
        QVERIFY(busy.isBusy("a:b"));
        QVERIFY(!busy.isBusy("a"));
        QVERIFY(!busy.isBusy("a:b:decline"));
    }

    void marksComeAndGo()
    {
        BusyKeys busy;
        busy.mark("r1", "approve");
        busy.mark("r2", "decline");
        busy.mark("r2", "decline");
        // Two changes of one key: busy until the last of them ends.
        busy.unmark("r2", "decline");
        QVERIFY(busy.isBusy("r2", "decline"));
        busy.unmark("r2", "decline");
        QVERIFY(busy.isBusy("r1"));
        QVERIFY(!busy.isBusy("r2"));
        QCOMPARE(busy.ids(), QList<QString>{"r1"});
        busy.replace("r3", "approve");
        QVERIFY(!busy.isBusy("r1"));
        QVERIFY(busy.isBusy("r3"));
        // A request without an identifier is busy only while its own mark is set.
        busy.replace("", "approve");
        QVERIFY(busy.isBusy(""));
        QVERIFY(!busy.isBusy("r3"));
        busy.clear();
        QVERIFY(busy.isEmpty());
        QVERIFY(!busy.isBusy(""));
    }
};

QTEST_GUILESS_MAIN(TestBusyKeys)
#include "tst_busy_keys.moc"
