/*
 * Unit-tests three free functions of the reduction: taking the working-file extension from an
 * input path, building a working name from eight drawn digits, and building the converter's
 * argument list.
 */
#include "reduce/ListReduction.h"
#include "reduce/WorkingName.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace tarnwick::reduce;

class WorkingNameTest : public QObject {
    Q_OBJECT
private slots:
    void workingExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::newRow("lower case") << "/in/wall.tga"
                                    << "tga";
        QTest::newRow("upper case kept") << R"(C:\in\Wall.TGA)"
                                         << "TGA";
        QTest::newRow("last dot wins") << "/in/scan.2021.Tga"
                                       << "Tga";
        // The extension is the text after the last dot anywhere in the path, so a dot in a folder
        // name pulls in the folder's tail.
        QTest::newRow("dot in a folder only") << "/in/my.pics/wall"
                                              << "pics/wall";
        QTest::newRow("no dot at all") << "/in/wall"
                                       << "/in/wall";
        QTest::newRow("ends in a dot") << "/in/frame."
                                       << "";
    }
    void workingExtension() {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QCOMPARE(WorkingExtension(path), extension);
    }

    void workingNamesHaveEightDigitsFromOneToNine() {
        int next = 0;
        // The digit source is called eight times in order, so a counter yields 1 through 8.
        QCOMPARE(WorkingName("TGA", [&] { return ++next; }), QStringLiteral("qarnel12345678.TGA"));

        const QRegularExpression form(QStringLiteral("^qarnel[1-9]{8}\\.tga$"));
        QSet<QString> names;
        QSet<int> digits;
        // With 9^8, that is 43,046,721, possible names, 2000 draws give about 0.05 expected
        // collisions, so more than ten repeats would point to a broken draw.
        for (int i = 0; i < 2000; ++i) {
            const QString name = WorkingName("tga", [&] {
                const int d = RandomWorkingDigit();
                digits.insert(d);
                return d;
            });
            QVERIFY2(form.match(name).hasMatch(), qPrintable(name));
            names.insert(name);
        }
        // Every digit from 1 to 9 shows up among the 16,000 draws, and no other value does.
        QCOMPARE(digits, QSet<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
        // Names drawn in quick succession differ (9^8 possible names).
        QVERIFY(names.size() > 1990);
    }

    void converterArgumentsPutTheInputLast() {
        QCOMPARE(ConverterArguments("/t/qarnel11111111.tga", "-o \"x\".tga"),
                 QStringList({"-c", "1", "-o", "/t/qarnel11111111.tga", "-o \"x\".tga"}));
    }
};

QTEST_GUILESS_MAIN(WorkingNameTest)
#include "tst_workingname.moc"
