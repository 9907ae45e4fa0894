/*
 * Tests the scrambling that stores the sample list, and the Load samples button built on it.
 * ScrambleText turns each UTF-8 byte into one character from 1 to 255 using a repeating key,
 * UnscrambleText undoes it, and the result must survive the settings store. MainWindow::load
 * records the Samples folder's files as a scrambled Snapshot joined by bars. Each button press
 * adds the recorded files that still exist and are not already listed, then asks whether to open
 * the folder.
 */
#include "IsolatedSettings.h"
#include "ScriptedUi.h"
#include "app/MainWindow.h"
#include "app/SampleFiles.h"
#include "app/Scramble.h"
#include "common/Settings.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick::common;
using namespace tarnwick::app;

namespace {
const QString kQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("TGA");
}

// Decodes the stored Snapshot with the same key, giving an empty string when nothing was recorded.
QString storedSnapshot() {
    return UnscrambleText(ReadSetting(QStringLiteral("Snapshot"), QString()),
                          QLatin1String(kSnapshotKey));
}

// Members are built in declaration order, so the settings isolation, the folder and the scripted
// UI all exist before context refers to ui and folder.path().
struct Program {
    IsolatedSettings settings;
    QTemporaryDir folder;
    ScriptedUi ui;
    AppContext context{ui, folder.path(), QString()};

    QString sample(const QString& name) const { return folder.path() + "/Samples/" + name; }
    void addSamples(const QStringList& names) const {
        for (const QString& name : names)
            touch(sample(name));
    }
    // The list's items are read from index 1 through count, as the form numbers them.
    QStringList listed(MainWindow& form) const {
        QStringList items;
        for (int i = 1; i <= form.fileList().count(); ++i)
            items << form.fileList().itemText(i);
        return items;
    }
};
} // namespace

class SamplesTest : public QObject {
    Q_OBJECT
private slots:
    // The rows cover every nonzero code, empty text, multibyte UTF-8 text, and text long enough to
    // reuse the key from its start.
    void scrambleRoundTrips_data() {
        QTest::addColumn<QString>("text");
        QString all;
        for (int code = 1; code <= 255; ++code)
            all.append(QChar(code));
        QTest::newRow("every code 1-255") << all;
        QTest::newRow("empty") << QString();
        QTest::newRow("one sample path") << "/opt/tarnwick/Samples/a.tga";
        QTest::newRow("UTF-8 paths") << "/home/jürgen/Bilder/Größe.tga|/srv/画像/テクスチャ.tga";
        QTest::newRow("longer than the key") << QString(1000, QLatin1Char('~'));
    }
    void scrambleRoundTrips() {
        QFETCH(QString, text);
        const QString scrambled = ScrambleText(text, QLatin1String(kSnapshotKey));
        // There is one output character per UTF-8 byte: a two-byte letter such as é gives two
        // characters, never one.
        QCOMPARE(scrambled.size(), text.toUtf8().size());
        // Each character lies in 1 to 255, never 0.
        for (const QChar c : scrambled)
            QVERIFY(c.unicode() >= 1 && c.unicode() <= 255);
        QCOMPARE(UnscrambleText(scrambled, QLatin1String(kSnapshotKey)), text);
    }

    void scrambleAddsKeyCodesAndWrapsBy255() {
        // "a"+"q" = 97+113 = 210; "é" is C3 A9 in UTF-8: C3+"q" = 308-255 = 53,
        // A9+"u" = 286-255 = 31.
        QCOMPARE(ScrambleText(QStringLiteral("a"), QStringLiteral("quillmar")),
                 QString(QChar(210)));
        QCOMPARE(ScrambleText(QStringLiteral("é"), QStringLiteral("quillmar")),
                 QString(QChar(53)) + QChar(31));
        // The ninth byte takes the key's first letter again: "q" + 1 = 114.
        QCOMPARE(ScrambleText(QString(9, QChar(1)), QStringLiteral("quillmar")).back(), QChar(114));
    }

    // All 255 codes, control characters included, must come back from the settings store exactly
    // and then unscramble to the original text.
    void scrambledSnapshotSurvivesTheRealStore() {
        IsolatedSettings isolated;
        QString all;
        for (int code = 1; code <= 255; ++code)
            all.append(QChar(code));
        const QString scrambled = ScrambleText(all, QLatin1String(kSnapshotKey));
        WriteSetting(QStringLiteral("Snapshot"), scrambled);
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Tarnwick")).sync();
        QCOMPARE(ReadSetting(QStringLiteral("Snapshot"), QString()), scrambled);
        QCOMPARE(storedSnapshot(), all);
    }

    void scrambledSnapshotSurvivesTheRegistry() {
#ifndef Q_OS_WIN
        QSKIP("the registry, the program's store, is Windows's");
#endif
        // Under a name of the test's own: the program's store there is the user's.
        const QString application =
            QStringLiteral("Tarnwick test %1").arg(QCoreApplication::applicationPid());
        QString all;
        for (int code = 1; code <= 255; ++code)
            all.append(QChar(code));
        const QString scrambled = ScrambleText(all, QLatin1String(kSnapshotKey));
        {
            QSettings registry(QSettings::NativeFormat, QSettings::UserScope,
                               QStringLiteral("Vantorel"), application);
            registry.setValue(QStringLiteral("Snapshot"), scrambled);
            registry.sync();
            QCOMPARE(registry.status(), QSettings::NoError);
        }
        QSettings registry(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("Vantorel"), application);
        const QString read = registry.value(QStringLiteral("Snapshot")).toString();
        // The entry is cleared before the comparison, since a failed QCOMPARE returns at once and
        // would leave the entry behind.
        registry.clear();
        QCOMPARE(read, scrambled);
    }

    void firstStartRecordsAndButtonAddsInOrder() {
        Program program;
        program.addSamples({"one.tga", "two.tga", "three.tga"});
        MainWindow form(program.context);
        form.load();
        // Loading records the snapshot silently; the question comes only with a button press.
        QVERIFY(program.ui.messages.isEmpty());

        // The folder listing's order: by name, as the platform's own listing gives it.
        const QStringList expected = {program.sample("one.tga"), program.sample("three.tga"),
                                      program.sample("two.tga")};
        // Entries are joined with a vertical bar in folder-listing order, so three sorts before
        // two.
        QCOMPARE(storedSnapshot(), expected.join('|'));

        // Each press asks one question, and No opens nothing.
        program.ui.questionAnswers = {MessageAnswer::No};
        QTest::mouseClick(form.loadSamplesButton(), Qt::LeftButton);
        QCOMPARE(program.listed(form), expected);
        QCOMPARE(program.ui.messages.size(), 1);
        QCOMPARE(program.ui.messages[0].text, kQuestion);
        QCOMPARE(program.ui.messages[0].title, program.context.appTitle);
        QCOMPARE(program.ui.messages[0].buttons, MessageButtons::YesNo);
        QCOMPARE(program.ui.messages[0].icon, MessageIcon::None);
        QVERIFY(program.ui.openedFolders.isEmpty());

        // A second press adds nothing, still asks, and Yes opens the sample folder.
        program.ui.questionAnswers = {MessageAnswer::Yes};
        QTest::mouseClick(form.loadSamplesButton(), Qt::LeftButton);
        QCOMPARE(program.listed(form), expected);
        QCOMPARE(program.ui.messages.size(), 2);
        QCOMPARE(program.ui.openedFolders, QStringList{program.folder.path() + "/Samples/"});
    }

    void deletedSamplesAreSkippedAndLaterFilesNeverAdded() {
        Program program;
        program.addSamples({"keep.tga", "gone.tga"});
        MainWindow form(program.context);
        form.load();
        // gone.tga was recorded and is now removed, so it is skipped; keep-reduced.tga appears
        // only after recording, so it is never added.
        QFile::remove(program.sample("gone.tga"));
        program.addSamples({"keep-reduced.tga"});
        // An entry already in the list keeps its place, and the samples follow it.
        form.fileList().add(QStringLiteral("/elsewhere/first.tga"));

        QTest::mouseClick(form.loadSamplesButton(), Qt::LeftButton);
        QCOMPARE(program.listed(form),
                 QStringList({"/elsewhere/first.tga", program.sample("keep.tga")}));
    }

    void pathDifferingOnlyInCaseIsStillAdded() {
        Program program;
        program.addSamples({"a.tga"});
        MainWindow form(program.context);
        form.load();
        // Duplicates are found by exact path, so A.TGA and a.tga are both kept.
        form.fileList().add(program.sample("A.TGA"));
        QTest::mouseClick(form.loadSamplesButton(), Qt::LeftButton);
        QCOMPARE(program.listed(form),
                 QStringList({program.sample("A.TGA"), program.sample("a.tga")}));
    }

    void missingSampleFolderIsRetriedAtTheNextStart() {
        Program program;
        {
            MainWindow form(program.context);
            form.load();
            QVERIFY(program.ui.messages.isEmpty());
            // Reading Snapshot gives an empty value even against a non-empty default.
            QCOMPARE(ReadSetting(QStringLiteral("Snapshot"), QStringLiteral("absent")), QString());
            QTest::mouseClick(form.loadSamplesButton(), Qt::LeftButton);
            QCOMPARE(form.fileList().count(), 0);
            QCOMPARE(program.ui.messages.size(), 1); // the question all the same
        }
        program.addSamples({"late.tga"});
        MainWindow again(program.context);
        again.load();
        // An empty record is replaced once the folder exists, unlike a recorded list.
        QCOMPARE(storedSnapshot(), program.sample("late.tga"));
    }

    void recordedListIsNeverRewritten() {
        Program program;
        program.addSamples({"first.tga"});
        {
            MainWindow form(program.context);
            form.load();
        }
        const QString recorded = ReadSetting(QStringLiteral("Snapshot"), QString());
        program.addSamples({"second.tga"});
        MainWindow again(program.context);
        again.load();
        // A non-empty record stays as first written, so second.tga never enters it.
        QCOMPARE(ReadSetting(QStringLiteral("Snapshot"), QString()), recorded);
    }

    void absentSnapshotAddsNothingButAsks() {
        Program program;
        MainWindow form(program.context);
        // This is called without load(), so no snapshot exists; nothing is added, but the question
        // is still asked.
        LoadSampleFiles(form.fileList(), program.context);
        QCOMPARE(form.fileList().count(), 0);
        QCOMPARE(program.ui.messages.size(), 1);
    }
};

QTEST_MAIN(SamplesTest)
#include "tst_samples.moc"
