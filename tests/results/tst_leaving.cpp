#include "../reduce/TgaFixtures.h"
#include "IsolatedSettings.h"
#include "ScriptedUi.h"
#include "app/Form1.h"
#include "app/ReductionFlow.h"
#include "common/Quit.h"
#include "reduce/RunAndWait.h"
#include "results/Form2.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {
struct Program {
    Program() {
        qputenv("TEMP", temp.path().toLocal8Bit());
        form1.Form_Load();
        form1.show();
    }
    ~Program() { qunsetenv("TEMP"); }

    QString input(const QString& name, unsigned seed) {
        const QString path = inputs.filePath(name);
        WriteBytes(path, MakeTga(20, 10, 3, seed));
        return path;
    }
    void run() { QTest::mouseClick(form1.PushButton2, Qt::LeftButton); }
    Form2& form2() { return *flow->results(); }
    QStringList tempEntries() const {
        return QDir(temp.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
    QStringList listItems() {
        QStringList items;
        for (int i = 1; i <= form1.fileList().count(); ++i)
            items << form1.fileList().itemText(i);
        return items;
    }

    IsolatedSettings settings;
    QTemporaryDir temp;
    QTemporaryDir inputs;
    ScriptedUi ui;
    AppContext context{ui, inputs.path(), QStringLiteral("Tarnwick")};
    Form1 form1{context};
    std::unique_ptr<ReductionFlow> flow = std::make_unique<ReductionFlow>(context, form1);
};
} // namespace

class LeavingTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ClearQuitRequest(); }

    void backDeletesTheWorkingFilesAndASecondRunStartsAfresh() {
        Program program;
        const QString a = program.input("a.tga", 1);
        const QString b = program.input("b.tga", 2);
        program.form1.fileList().add(a);
        program.form1.fileList().add(program.inputs.filePath("missing.tga"));
        program.form1.fileList().add(b);
        program.run();
        Form2& form2 = program.form2();
        const QStringList firstFiles = form2.run().workingFiles();
        QVERIFY(QFileInfo::exists(firstFiles[0]));
        // A read-only working file goes too.
        QVERIFY(QFile::setPermissions(firstFiles[2], QFile::ReadOwner));

        QTest::mouseClick(form2.PushButton8, Qt::LeftButton);
        QVERIFY(program.ui.messages.isEmpty());
        QVERIFY(program.form1.isVisible());
        QVERIFY(!form2.isVisible());
        QCOMPARE(program.listItems(), QStringList({a, program.inputs.filePath("missing.tga"), b}));
        for (const QString& file : firstFiles)
            QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(program.tempEntries(), QStringList());
        // The window keeps its rows and the stale entries until the next run.
        QCOMPARE(form2.run().workingFiles(), firstFiles);
        QCOMPARE(form2.ListView1->topLevelItemCount(), 3);

        const QString c = program.input("c.tga", 3);
        program.form1.fileList().add(c);
        program.run();
        QVERIFY(form2.isVisible());
        QCOMPARE(form2.ListView1->columnCount(), 3);
        QCOMPARE(form2.ListView1->topLevelItemCount(), 4);
        QCOMPARE(form2.run().workingFiles().size(), 4);
        QCOMPARE(form2.ListView1->topLevelItem(3)->text(0), QStringLiteral("c.tga"));
        for (const QString& file : form2.run().workingFiles())
            QVERIFY(!firstFiles.contains(file));
        QCOMPARE(program.tempEntries(), QStringList{QFileInfo(form2.runFolderPath()).fileName()});
        QStringList working = QDir(form2.runFolderPath()).entryList(QDir::Files, QDir::Name);
        QStringList expected = {QFileInfo(form2.run().workingFiles()[0]).fileName(),
                                QFileInfo(form2.run().workingFiles()[2]).fileName(),
                                QFileInfo(form2.run().workingFiles()[3]).fileName()};
        expected.sort();
        QCOMPARE(working, expected);
        QVERIFY(program.ui.messages.isEmpty());
    }

    void closingAfterARunLeavesNothingAndEndsTheProgram() {
        Program program;
        program.form1.fileList().add(program.input("a.tga", 4));
        program.form1.fileList().add(program.inputs.filePath("gone.tga"));
        program.run();
        QVERIFY(!QuitRequested());
        const QStringList files = program.form2().run().workingFiles();
        QVERIFY(program.form2().close());
        QVERIFY(QuitRequested());
        QVERIFY(program.ui.messages.isEmpty());
        for (const QString& file : files)
            QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(program.tempEntries(), QStringList());
    }

    void everyFileFailedAndNothingIsReportedOnLeaving() {
        Program program;
        program.form1.fileList().add(program.inputs.filePath("gone.tga"));
        WriteBytes(program.inputs.filePath("text.tga"), "no picture");
        program.form1.fileList().add(program.inputs.filePath("text.tga"));
        program.run();
        QCOMPARE(program.form2().ListView1->topLevelItem(1)->text(2),
                 QStringLiteral("Fail to reduce"));
        QTest::mouseClick(program.form2().PushButton8, Qt::LeftButton);
        QVERIFY(program.form1.isVisible());
        program.form1.hide();
        program.form2().show();
        QVERIFY(program.form2().close());
        QVERIFY(program.ui.messages.isEmpty());
        QCOMPARE(program.tempEntries(), QStringList());
    }

    void closingTheMainWindowEndsTheProgramAtOnce() {
        Program program;
        QVERIFY(program.form1.close());
        QVERIFY(QuitRequested());
        QVERIFY(program.ui.messages.isEmpty());
    }
};

QTEST_MAIN(LeavingTest)
#include "tst_leaving.moc"
