/*
 * Checks how the sample folder is found from the program folder, and what the Load samples button
 * does with the folder it finds. The data-driven test builds folders and plain files under a
 * temporary root and compares LocateSampleFolder's answer. The second test places two samples only
 * in the installed data folder, then checks the list and the folder opened after a Yes.
 */
#include "IsolatedSettings.h"
#include "ScriptedUi.h"
#include "app/MainWindow.h"
#include "app/SampleFolder.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick::common;
using namespace tarnwick::app;

namespace {
// Program folder of every row: a "bin" inside a prefix, as after an install.
const QString kBin = QStringLiteral("/prefix/bin");
// Both candidate locations are relative to the temporary root each test makes: first beside the
// program, then the installed data folder.
const QString kBeside = QStringLiteral("/prefix/bin/Samples");
const QString kInstalled = QStringLiteral("/prefix/share/tarnwick/Samples");

// Creates any missing parent folders and a three-byte file; a failed open ends only this helper,
// not the calling test.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("TGA");
}
} // namespace

class SampleFolderTest : public QObject {
    Q_OBJECT
private slots:
    void looksBesideTheProgramThenInTheDataFolder_data() {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        QTest::newRow("build tree: beside only")
            << QStringList{kBeside} << QStringList{} << kBeside;
        QTest::newRow("installed: data folder only")
            << QStringList{kInstalled} << QStringList{} << kInstalled;
        QTest::newRow("both: beside wins")
            << QStringList{kBeside, kInstalled} << QStringList{} << kBeside;
        // With neither folder present, the path beside the program is still returned, although
        // nothing exists there.
        QTest::newRow("neither: beside is named") << QStringList{} << QStringList{} << kBeside;
        // Only a directory counts: a plain file at a candidate path is passed over.
        QTest::newRow("a file named Samples beside is not the folder")
            << QStringList{kInstalled} << QStringList{kBeside} << kInstalled;
        QTest::newRow("a file named Samples in the data folder is not the folder")
            << QStringList{} << QStringList{kInstalled} << kBeside;
    }
    void looksBesideTheProgramThenInTheDataFolder() {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        QTemporaryDir root;
        // The bin folder is made in every row, so the program folder itself always exists.
        QDir().mkpath(root.path() + kBin);
        for (const QString& folder : folders)
            QVERIFY(QDir().mkpath(root.path() + folder));
        for (const QString& file : files)
            touch(root.path() + file);
        QCOMPARE(LocateSampleFolder(root.path() + kBin), root.path() + expected);
    }

    void installedCopyRecordsLoadsAndOpensTheDataFolder() {
        IsolatedSettings settings;
        QTemporaryDir root;
        QDir().mkpath(root.path() + kBin);
        touch(root.path() + kInstalled + "/one.tga");
        touch(root.path() + kInstalled + "/two.tga");
        ScriptedUi ui;
        AppContext context{ui, root.path() + kBin, QString()};
        MainWindow form(context);
        form.load();

        ui.questionAnswers = {MessageAnswer::Yes};
        QTest::mouseClick(form.loadSamplesButton(), Qt::LeftButton);
        // Recorded as plain paths, without "bin/.." in them: they are what the list shows.
        const QString folder = root.path() + kInstalled;
        QCOMPARE(form.fileList().count(), 2);
        QCOMPARE(form.fileList().itemText(1), folder + "/one.tga");
        QCOMPARE(form.fileList().itemText(2), folder + "/two.tga");
        // A Yes to the question opens the folder, named with a trailing slash.
        QCOMPARE(ui.openedFolders, QStringList{folder + "/"});
    }
};

QTEST_MAIN(SampleFolderTest)
#include "tst_samplefolder.moc"
