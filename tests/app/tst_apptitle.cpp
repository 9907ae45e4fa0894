/*
 * Table-driven test of MakeAppTitle, run without a GUI. The rows require the following: a single
 * word stays whole, and otherwise the last blank-separated word is cut once, then cut again while
 * the result is over 40 characters. A cut keeps everything before the last blank. So a trailing
 * blank leaves the word alone, and a double blank leaves one blank behind.
 */
#include "app/AppTitle.h"

#include <QTest>

using namespace tarnwick::app;

class AppTitleTest : public QObject {
    Q_OBJECT
private slots:
    void makeAppTitle_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("title");
        QTest::newRow("one word is kept whole") << "Tarnwick"
                                                << "Tarnwick";
        QTest::newRow("two words lose the last") << "Tarnwick Reducer"
                                                 << "Tarnwick";
        QTest::newRow("four words give three") << "Vantorel Tarnwick TGA Reducer"
                                               << "Vantorel Tarnwick TGA";
        // Ten words make 56 characters; cutting Kappa, Iota and Theta gives 50, 45, then 39.
        QTest::newRow("cut again while over 40")
            << "Alpha Beta Gamma Delta Epsilon Zeta Eta Theta Iota Kappa"
            << "Alpha Beta Gamma Delta Epsilon Zeta Eta";
        QTest::newRow("exactly 40 after one cut") << "0123456789012345678901234567890123456789 tail"
                                                  << "0123456789012345678901234567890123456789";
        QTest::newRow("blank at the end") << "Tarnwick "
                                          << "Tarnwick";
        QTest::newRow("double blank keeps one") << "Tarnwick  Pro"
                                                << "Tarnwick ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void makeAppTitle() {
        QFETCH(QString, product);
        QFETCH(QString, title);
        QCOMPARE(MakeAppTitle(product), title);
    }
};

QTEST_GUILESS_MAIN(AppTitleTest)
#include "tst_apptitle.moc"
