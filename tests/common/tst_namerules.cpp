/*
 * Runs each row through both overloads of ReducedName and IsLockOrBackupName, text and UTF-8
 * bytes, and requires the same answer from each.
 */
#include "common/NameRules.h"

#include <QTest>

using namespace tarnwick::common;

// The windows take names as text and tarnwick-batch as bytes; both must name a result
// alike, or a folder reduced by one would not be recognised by the other.
class NameRulesTest : public QObject {
    Q_OBJECT

private slots:
    void reducedName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // "-reduced" goes before the last dot, and the extension keeps its case.
        QTest::newRow("plain") << "wall.tga"
                               << "wall-reduced.tga";
        QTest::newRow("last dot only") << "scan.2021.TGA"
                                       << "scan.2021-reduced.TGA";
        QTest::newRow("only an extension") << ".tga"
                                           << "-reduced.tga";
        QTest::newRow("empty extension") << "frame."
                                         << "frame-reduced.";
        // A name without a dot yields an empty result, the same as an empty name.
        QTest::newRow("no dot") << "README"
                                << "";
        QTest::newRow("empty") << ""
                               << "";
        // "ü" takes two bytes in UTF-8, so the byte overload must neither split it nor shift the
        // insertion point.
        QTest::newRow("non-ASCII")
            << QStringLiteral("m\u00fcnze.tga") << QStringLiteral("m\u00fcnze-reduced.tga");
    }
    void reducedName() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(ReducedName(name), expected);
        QCOMPARE(ReducedName(name.toUtf8()), expected.toUtf8());
    }

    void lockOrBackupName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("leftOut");
        // A leading "~" marks a name to leave out whether or not "$" follows; a "~" anywhere else
        // does not.
        QTest::newRow("office lock") << "~$report.tga" << true;
        QTest::newRow("backup") << "~scan.tga" << true;
        QTest::newRow("tilde inside") << "scan~.tga" << false;
        QTest::newRow("plain") << "scan.tga" << false;
        QTest::newRow("empty") << "" << false;
    }
    void lockOrBackupName() {
        QFETCH(QString, name);
        QFETCH(bool, leftOut);
        QCOMPARE(IsLockOrBackupName(name), leftOut);
        // The byte overload gets a NUL-terminated pointer here; the temporary QByteArray lives
        // until the end of the full expression.
        QCOMPARE(IsLockOrBackupName(name.toUtf8().constData()), leftOut);
    }
};

QTEST_GUILESS_MAIN(NameRulesTest)
#include "tst_namerules.moc"
