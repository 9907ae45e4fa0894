// What a new user sees on a fresh build: the bundled samples, loaded with one button and
// reduced with another, the flat artwork clearly smaller and the noise not.
#include "IsolatedSettings.h"
#include "ScriptedUi.h"
#include "app/MainWindow.h"
#include "app/ReductionFlow.h"
#include "results/ResultsWindow.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace tarnwick::common;
using namespace tarnwick::results;
using namespace tarnwick::app;

class NewcomerTest : public QObject {
    Q_OBJECT
private slots:
    void samplesAreLoadedAndReduced() {
        IsolatedSettings settings;
        QTemporaryDir temp;
        qputenv("TEMP", temp.path().toLocal8Bit());
        ScriptedUi ui;
        AppContext context{ui, QStringLiteral(PROGRAM_FOLDER), QString()};
        MainWindow form(context);
        form.load();
        ReductionFlow flow(context, form);
        form.show();

        QTest::mouseClick(form.loadSamplesButton(), Qt::LeftButton);
        QCOMPARE(ui.messages.size(), 1); // the offer to open the sample folder, declined
        QCOMPARE(form.fileList().count(), 6);

        QTest::mouseClick(form.startButton(), Qt::LeftButton);
        ResultsWindow* results = flow.results();
        QVERIFY(results);
        QVERIFY(results->isVisible());
        QVERIFY(!form.isVisible());
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(results->resultList()->topLevelItemCount(), 6);

        for (int row = 0; row < 6; ++row) {
            const QTreeWidgetItem* item = results->resultList()->topLevelItem(row);
            const QString input = form.fileList().itemText(row + 1);
            const QString name = item->text(0);
            QCOMPARE(name, QFileInfo(input).fileName());
            QVERIFY2(item->text(2) != QStringLiteral("Fail to reduce"), qPrintable(name));
            const qint64 before = QFileInfo(input).size();
            const qint64 after = QFileInfo(results->run().workingFiles()[row]).size();
            if (name.contains(QStringLiteral("noise"))) {
                QVERIFY2(after >= before, qPrintable(name)); // nothing repeats: no gain
            } else if (name.contains(QStringLiteral("-rle"))) {
                QVERIFY2(after <= before, qPrintable(name)); // packed already, never worse
            } else {
                QVERIFY2(
                    after * 2 < before,
                    qPrintable(QStringLiteral("%1: %2 -> %3").arg(name).arg(before).arg(after)));
            }
        }
        QTest::mouseClick(results->backButton(), Qt::LeftButton); // "< Back" cleans up
        qunsetenv("TEMP");
    }
};

QTEST_MAIN(NewcomerTest)
#include "tst_newcomer.moc"
