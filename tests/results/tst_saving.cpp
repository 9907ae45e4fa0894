/*
 * Checks saving the reduced copies from the results window: how an output name is made from an
 * input name, where the output folder comes from and how it is stored, and what a save reports
 * when a row or the whole folder cannot take a copy. Most tests build a SavingResults, which
 * supplies a results window with rows and working files, temporary input, output, home and data
 * folders and a scripted UI; they set the output folder, call save() and read the shown messages.
 * Reports carry the location text in kSave and a line number; a save that reaches its end shows
 * "Done." last, while a folder-wide failure shows one report and no "Done.". Lower-level tests
 * call ReducedFileName and CopyResultFile directly, and one kills a copy helper process partway
 * through.
 */
#include "IsolatedSettings.h"
#include "SavingResults.h"
#include "ScriptedUi.h"
#include "SmallFileSystem.h"
#include "TgaFiles.h"
#include "common/ApplicationError.h"
#include "common/DeferredSettings.h"
#include "common/FlowState.h"
#include "common/Paths.h"
#include "common/Quit.h"
#include "common/Settings.h"
#include "reduce/RunFolder.h"
#include "results/ReducedFileName.h"
#include "results/ResultsWindow.h"
#include "results/SaveResults.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <sys/stat.h>

using namespace tarnwick::common;
using namespace tarnwick::reduce;
using namespace tarnwick::results;

namespace {
// Returns the file's inode number, or 0 if stat fails; a changed number means the store file at
// that path was replaced, which is how the tests see a write.
quint64 Inode(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The fixed location text each save report carries before its line number.
const QString kSave = QStringLiteral("in Pellmoor2021/08/31.Form2.PushButton6_Click ");
const QString kMissing = QStringLiteral("Folder does not exist. Please select another folder.");

} // namespace

class SavingTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ClearQuitRequest(); }

    void reducedFileName_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        // The name is what follows the last separator, with "-reduced" put before its last dot.
        QTest::newRow("plain") << "/in/photo.tga"
                               << "photo-reduced.tga";
        // Only Windows takes a backslash for a separator.
        QTest::newRow("backslashes")
            << R"(C:\in\photo.tga)"
            << (NativePathStyle() == PathStyle::Windows ? "photo-reduced.tga"
                                                        : R"(C:\in\photo-reduced.tga)");
        QTest::newRow("inner dots, case kept") << "/in/scan.2021.TGA"
                                               << "scan.2021-reduced.TGA";
        // Nothing comes before the last dot, so only "-reduced" precedes the extension.
        QTest::newRow("nothing before the dot") << "/in/.tga"
                                                << "-reduced.tga";
        QTest::newRow("nothing after the dot") << "/in/frame."
                                               << "frame-reduced.";
        QTest::newRow("dot in a folder only counts in the name") << "/in/a.b/photo.tga"
                                                                 << "photo-reduced.tga";
        QTest::newRow("no folder") << "photo.tga"
                                   << "photo-reduced.tga";
        if (NativePathStyle() == PathStyle::Posix)
            QTest::newRow("backslash belongs to the name") << R"(/in/back\slash.tga)"
                                                           << R"(back\slash-reduced.tga)";
    }
    void reducedFileName() {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(ReducedFileName(input), output);
    }

    void reducedFileNameNeedsADot() {
        // The dot in "in.d" belongs to a folder, so README has none and there is nowhere to put
        // "-reduced"; an empty path has no dot either.
        QVERIFY_THROWS_EXCEPTION(ApplicationError, ReducedFileName("/in.d/README"));
        QVERIFY_THROWS_EXCEPTION(ApplicationError, ReducedFileName(""));
    }

    void savesIntoTheDefaultDesktopFolder() {
        SavingResults results({"a/photo.tga", "b/scan.2021.TGA"});
        // SavingResults puts home in a temporary folder, so the default Desktop folder is one the
        // test owns.
        const QString desktop = results.home.path() + "/Desktop/";
        QCOMPARE(results.form.outputFolderEdit()->text(), desktop);
        results.save();

        QCOMPARE(results.messageTexts(), QStringList{"Done."});
        QCOMPARE(results.ui.messages[0].title, QStringLiteral("Tarnwick"));
        // Success uses the program title and no icon, unlike the error reports.
        QCOMPARE(results.ui.messages[0].icon, MessageIcon::None);
        QCOMPARE(results.outputEntries(desktop),
                 QStringList({"photo-reduced.tga", "scan.2021-reduced.TGA"}));
        QCOMPARE(ReadBytes(desktop + "photo-reduced.tga"), ReadBytes(results.working(0)));
        QCOMPARE(ReadBytes(desktop + "scan.2021-reduced.TGA"), ReadBytes(results.working(1)));
        // Saving leaves the window as it was.
        QVERIFY(QFileInfo::exists(results.working(0)));
        QCOMPARE(results.form.resultList()->topLevelItemCount(), 2);
        QVERIFY(results.form.isVisible());
    }

    void typedFolderIsStoredAndUsed() {
        SavingResults results({"photo.tga"});
        results.form.outputFolderEdit()->clear();
        // The typed path has no trailing separator, yet save still puts the copies inside it.
        QTest::keyClicks(results.form.outputFolderEdit(), results.out.path());
        QCOMPARE(ReadSetting("Output Folder", "none"), results.out.path());
        results.save();
        QCOMPARE(results.messageTexts(), QStringList{"Done."});
        QCOMPARE(ReadBytes(results.out.path() + "/photo-reduced.tga"),
                 ReadBytes(results.working(0)));
    }

    void backslashNameIsSavedBesideTheNameAfterIt() {
        if (NativePathStyle() != PathStyle::Posix)
            QSKIP("a backslash separates folders on Windows");
        // On Posix, back\slash.tga is one name in the inputs folder, not slash.tga in a folder
        // "back", so both rows get their own copy.
        SavingResults results({R"(back\slash.tga)", "slash.tga"});
        WriteBytes(results.inputs.filePath(R"(back\slash.tga)"), "input");
        WriteBytes(results.inputs.filePath("slash.tga"), "input");
        results.form.outputFolderEdit()->setText(results.out.path());
        results.save();

        QCOMPARE(results.messageTexts(), QStringList{"Done."});
        QCOMPARE(results.outputEntries(results.out.path()),
                 QStringList({R"(back\slash-reduced.tga)", "slash-reduced.tga"}));
        QCOMPARE(ReadBytes(results.out.filePath(R"(back\slash-reduced.tga)")),
                 ReadBytes(results.working(0)));
        QCOMPARE(ReadBytes(results.out.filePath("slash-reduced.tga")),
                 ReadBytes(results.working(1)));
        QCOMPARE(results.form.findChild<QTreeWidget*>()->topLevelItem(0)->text(0),
                 QStringLiteral(R"(back\slash.tga)"));
    }

    void typingWithALargeStoreWritesItOnceTypingRests() {
        IsolatedSettings settings;
        // 10 << 20 is 10,485,760 characters, making the store large enough that writing it on each
        // key would be costly.
        WriteSetting("Snapshot", QString(10 << 20, QLatin1Char('s')));
        SavingResults results;
        results.form.outputFolderEdit()->clear();
        // Writes the pending clear now, so the inode read next follows every earlier write.
        FlushSettings();
        const QString store = QSettings("Vantorel", "Tarnwick").fileName();
        const quint64 before = Inode(store);
        QTest::keyClicks(results.form.outputFolderEdit(), "/srv/some/output/folder");
        // Nothing written while typing, yet every change is seen at once...
        QCOMPARE(Inode(store), before);
        QCOMPARE(ReadSetting("Output Folder", "none"), QStringLiteral("/srv/some/output/folder"));
        // ...and stored once the keys rest.
        QTRY_VERIFY(Inode(store) != before);
        QCOMPARE(QSettings("Vantorel", "Tarnwick").value("Output Folder").toString(),
                 QStringLiteral("/srv/some/output/folder"));
    }

    void browsedFolder_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a folder gets a separator") << "/srv/out"
                                                   << "/srv/out/";
        // "/" already ends in a separator, so nothing is added.
        QTest::newRow("a root keeps its own") << "/"
                                              << "/";
        if (NativePathStyle() == PathStyle::Posix)
            QTest::newRow("a trailing backslash is part of the name") << R"(/srv/out\)"
                                                                      << R"(/srv/out\/)";
    }
    void browsedFolder() {
        QFETCH(QString, chosen);
        QFETCH(QString, shown);
        SavingResults results;
        // LastFolderDot is where the browser opens; it gets the raw choice, while Output Folder
        // gets the shown text with its separator.
        WriteSetting("LastFolderDot", "/srv/last");
        // The scripted browser returns this queued answer when the button is clicked.
        results.ui.browseAnswers << chosen;
        QTest::mouseClick(results.form.browseButton(), Qt::LeftButton);
        QCOMPARE(results.ui.browses.size(), 1);
        QCOMPARE(results.ui.browses[0].owner, &results.form);
        QCOMPARE(results.ui.browses[0].title, QStringLiteral("Please select folder:"));
        QCOMPARE(results.ui.browses[0].start, QStringLiteral("/srv/last"));
        QCOMPARE(results.form.outputFolderEdit()->text(), shown);
        QCOMPARE(ReadSetting("LastFolderDot", "none"), chosen);
        QCOMPARE(ReadSetting("Output Folder", "none"), shown);
        QVERIFY(results.ui.messages.isEmpty());
    }

    void browsedRootGetsNoSecondSeparatorWhenItCannotBeStored() {
        SavingResults results;
        const QString store = QSettings("Vantorel", "Tarnwick").fileName();
        QFile::remove(store);
        // The store path becomes a folder, so any attempt to write the store file there fails.
        QVERIFY(QDir().mkpath(store)); // a folder in the store's place: every write fails
        results.ui.browseAnswers << "/";
        QTest::mouseClick(results.form.browseButton(), Qt::LeftButton);
        // The shown text is still set, and only once: the failing store must not leave it as "//".
        QCOMPARE(results.form.outputFolderEdit()->text(), QStringLiteral("/"));
        // The store failure is reported once, carrying the browse handler's own location text.
        QCOMPARE(results.ui.messages.size(), 1);
        QVERIFY2(results.ui.messages[0].text.contains(
                     "in Pellmoor2021/08/31.Form2.PushButton7_Click at line 104\r\r"),
                 qPrintable(results.ui.messages[0].text));
    }

    void browsedFolderIsWhereTheCopiesGo() {
        SavingResults results({"photo.tga"});
        results.ui.browseAnswers << results.out.path();
        QTest::mouseClick(results.form.browseButton(), Qt::LeftButton);
        // LastFolderDot was never set here, so the browser starts from an empty path.
        QCOMPARE(results.ui.browses[0].start, QString()); // nothing chosen before
        results.save();
        QCOMPARE(results.outputEntries(results.out.path()), QStringList{"photo-reduced.tga"});
    }

    void cancelledBrowserChangesNothing() {
        SavingResults results;
        WriteSetting("Output Folder", "/kept/");
        results.form.outputFolderEdit()->setText("/kept/");
        // No browse answer is queued, which this test treats as a cancelled browser: neither the
        // field nor LastFolderDot changes.
        QTest::mouseClick(results.form.browseButton(), Qt::LeftButton);
        QCOMPARE(results.form.outputFolderEdit()->text(), QStringLiteral("/kept/"));
        QCOMPARE(ReadSetting("LastFolderDot", "none"), QStringLiteral("none"));
        QVERIFY(results.ui.messages.isEmpty());
    }

    void missingFolderIsNeverCreated_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing/deeper/" << kMissing;
        // A file is there: the message says so, rather than sending the user looking for
        // a folder that does not exist.
        QTest::newRow("a file") << "file.txt"
                                << "\"%1\" is a file, not a folder. Please select another folder.";
        QTest::newRow("empty text") << "" << kMissing;
    }
    void missingFolderIsNeverCreated() {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        SavingResults results({"photo.tga"});
        WriteBytes(results.out.filePath("file.txt"), "x");
        // The empty row leaves the field empty; the others name a path inside out, so "file.txt"
        // gives out/file.txt, which exists as a plain file.
        const QString text = folder.isEmpty() ? QString() : results.out.filePath(folder);
        results.form.outputFolderEdit()->setText(text);
        results.save();
        QCOMPARE(results.messageTexts(),
                 QStringList{message.contains("%1") ? message.arg(text) : message});
        QCOMPARE(results.ui.messages[0].title, QStringLiteral("Tarnwick"));
        // Only the planted file.txt remains: no copy is made and the missing folders are not
        // created.
        QCOMPARE(results.outputEntries(results.out.path()), QStringList{"file.txt"});
        QVERIFY(!QFileInfo::exists(results.out.filePath("missing")));
        // The text is stored even though the save refused it.
        QCOMPARE(ReadSetting("Output Folder", "none"), text);
    }

    void savingTwiceReplacesTheCopies() {
        SavingResults results({"photo.tga"});
        results.form.outputFolderEdit()->setText(results.out.path());
        results.save();
        const QString copy = results.out.path() + "/photo-reduced.tga";
        // Overwrites the first copy, so a second save must replace it to match the working file
        // again.
        WriteBytes(copy, "an older file of that name");
        results.save();
        QCOMPARE(results.messageTexts(), QStringList({"Done.", "Done."}));
        QCOMPARE(ReadBytes(copy), ReadBytes(results.working(0)));
        QCOMPARE(results.outputEntries(results.out.path()), QStringList{"photo-reduced.tga"});
    }

    void rowsThatCannotBeSavedAreReportedAndSavingGoesOn() {
        SavingResults results;
        results.addRow("one/same.tga");
        results.addRow("failed.tga", false);
        results.addRow("two/same.tga");
        // README has no dot, so its output name cannot be made; that is reported from another
        // place, with a different line number in its location.
        results.addRow("README");
        results.addRow("locked.tga");
        results.addRow("last.tga");
        results.form.outputFolderEdit()->setText(results.out.path() + "/");
        const QString locked = results.out.path() + "/locked-reduced.tga";
        WriteBytes(locked, "read-only");
        // The existing copy is made read-only, so writing over it fails with Permission denied.
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadUser));
        results.save();

        const QStringList texts = results.messageTexts();
        // One report per problem row, in row order, then "Done.": failed.tga, the second same.tga,
        // README and locked.tga.
        QCOMPARE(texts.size(), 5);
        // Each report names the file and the real cause; location and step stay as they are.
        const QString out = results.out.path() + "/";
        // A row the converter left nothing for names its input, not a private working file.
        const QString input = results.inputs.path() + "/failed.tga";
        // The report names the user's input path and quotes the converter's own error for it.
        const QString failed = "Cannot save \"" + out + "failed-reduced.tga\": \"" + input +
                               "\" was not reduced (nconvert: " + input +
                               ": truncated), so there is nothing to save";
        QVERIFY2(texts[0].startsWith(failed + "\r\n" + kSave + "at line 132\r\r"),
                 qPrintable(texts[0]));
        QVERIFY2(texts[1].startsWith("Cannot save \"" + out +
                                     "same-reduced.tga\": File already exists\r\n" + kSave +
                                     "at line 132\r\r"),
                 qPrintable(texts[1]));
        QVERIFY2(texts[2].contains(kSave + "at line 120\r\r"), qPrintable(texts[2]));
        QVERIFY2(texts[3].startsWith("Cannot save \"" + out +
                                     "locked-reduced.tga\": Permission denied\r\n" + kSave +
                                     "at line 132\r\r"),
                 qPrintable(texts[3]));
        QCOMPARE(texts[4], QStringLiteral("Done."));
        for (int i = 0; i < 4; ++i) {
            // Only the error reports carry this title and the exclamation icon.
            QCOMPARE(results.ui.messages[i].title, QStringLiteral("Application Error"));
            QCOMPARE(results.ui.messages[i].icon, MessageIcon::Exclamation);
        }

        // The copies of one/same.tga and last.tga plus the untouched locked file; README and
        // failed.tga leave nothing.
        QCOMPARE(results.outputEntries(results.out.path()),
                 QStringList({"last-reduced.tga", "locked-reduced.tga", "same-reduced.tga"}));
        // The first of the two same-named inputs keeps its copy.
        QCOMPARE(ReadBytes(results.out.path() + "/same-reduced.tga"),
                 ReadBytes(results.working(0)));
        QCOMPARE(ReadBytes(locked), QByteArray("read-only"));
        QCOMPARE(ReadBytes(results.out.path() + "/last-reduced.tga"),
                 ReadBytes(results.working(5)));
    }

    void replacedFilesGoToTheTrash() {
        // The output folder is the input folder, which holds the user's own files under
        // the names the copies take: a picture and some notes.
        SavingResults results({"a.tga", "b.tga"});
        const QString in = results.inputs.path();
        const QByteArray notes = "my notes, not a picture";
        const QByteArray picture = MakeTga(9, 9, 3, 7);
        // The user's files sit under the names the copies will take, in the input folder used as
        // the output.
        WriteBytes(in + "/a-reduced.tga", notes);
        WriteBytes(in + "/b-reduced.tga", picture);
        results.form.outputFolderEdit()->setText(in);
        results.save();

        QCOMPARE(results.messageTexts(), QStringList{"Done."});
        QCOMPARE(ReadBytes(in + "/a-reduced.tga"), ReadBytes(results.working(0)));
        QCOMPARE(ReadBytes(in + "/b-reduced.tga"), ReadBytes(results.working(1)));
        // Both replaced files end in the trash, found there by content.
        QCOMPARE(results.trashed().size(), 2);
        QVERIFY(results.trashed().contains(notes));
        QVERIFY(results.trashed().contains(picture));

        // A second save into the same folder keeps the first one's copies too.
        results.save();
        QCOMPARE(results.messageTexts(), QStringList({"Done.", "Done."}));
        // Each save trashes what it replaces: the 2 user files plus the first save's 2 copies make
        // 4.
        QCOMPARE(results.trashed().size(), 4);
        QVERIFY(results.trashed().contains(ReadBytes(results.working(0))));
        QVERIFY(results.trashed().contains(ReadBytes(results.working(1))));
        QCOMPARE(results.outputEntries(in), QStringList({"a-reduced.tga", "b-reduced.tga"}));
    }

    void withoutATrashTheRowIsRefused() {
        SavingResults results({"a.tga", "b.tga", "c.tga"});
        // No trash can be made where a file stands in the way of its folder.
        WriteBytes(results.data.filePath("Trash"), "not a folder");
        const QString out = results.out.path();
        WriteBytes(out + "/b-reduced.tga", "my own file");
        results.form.outputFolderEdit()->setText(out);
        results.save();

        const QStringList texts = results.messageTexts();
        // Only b has a file to move away, so only b is refused: one report and then "Done.".
        QVERIFY2(texts.size() == 2, qPrintable(texts.join("\n--\n")));
        QVERIFY2(texts[0].startsWith("Cannot save \"" + out +
                                     "/b-reduced.tga\": the file already there cannot be moved "
                                     "to the trash: "),
                 qPrintable(texts[0]));
        QVERIFY2(texts[0].contains("\r\n" + kSave + "at line 132\r\r"), qPrintable(texts[0]));
        QCOMPARE(texts[1], QStringLiteral("Done."));
        QCOMPARE(ReadBytes(out + "/b-reduced.tga"), QByteArray("my own file"));
        QCOMPARE(ReadBytes(out + "/a-reduced.tga"), ReadBytes(results.working(0)));
        QCOMPARE(ReadBytes(out + "/c-reduced.tga"), ReadBytes(results.working(2)));
        QCOMPARE(results.outputEntries(out),
                 QStringList({"a-reduced.tga", "b-reduced.tga", "c-reduced.tga"}));
    }

    void nameClashesAreReportedOnce() {
        // Three folders with the same six names, into one empty folder.
        SavingResults results;
        // 3 folders times 6 names is 18 rows; x's six copies are saved and the 12 from y and z
        // clash.
        for (const char* folder : {"x", "y", "z"})
            for (int i = 0; i < 6; ++i)
                results.addRow(QStringLiteral("%1/n%2.tga").arg(folder).arg(i));
        const QString out = results.out.path();
        results.form.outputFolderEdit()->setText(out);
        results.save();

        const QStringList texts = results.messageTexts();
        QCOMPARE(texts.size(), 2);
        // One report for all 12, naming the first five clashing copy names and then an ellipsis.
        QVERIFY2(texts[0].startsWith(
                     "Cannot save 12 files into \"" + out +
                     "\": File already exists (n0-reduced.tga, n1-reduced.tga, n2-reduced.tga, "
                     "n3-reduced.tga, n4-reduced.tga, …)\r\n" +
                     kSave + "at line 132\r\r"),
                 qPrintable(texts[0]));
        QCOMPARE(texts[1], QStringLiteral("Done."));
        QCOMPARE(results.outputEntries(out).size(), 6);
        // n5 from folder x is row 5, and its copy is the one kept.
        QCOMPARE(ReadBytes(out + "/n5-reduced.tga"), ReadBytes(results.working(5)));
    }

    void aFolderThatTakesNothingEndsTheSaveWithOneReport() {
        // A small 1 MiB file system mounted for the test; where it cannot be mounted the test is
        // skipped with the reason given.
        SmallFileSystem small({QStringLiteral("size=1m")});
        if (!small.mounted())
            QSKIP(qPrintable(small.reason()));
        // Read-only, so the very first copy fails and the save stops at once instead of reporting
        // 25 rows.
        QVERIFY(small.makeReadOnly());
        SavingResults results;
        for (int i = 0; i < 25; ++i)
            results.addRow(QStringLiteral("n%1.tga").arg(i, 2, 10, QLatin1Char('0')));
        results.form.outputFolderEdit()->setText(small.path() + "/");
        results.save();

        const QStringList texts = results.messageTexts();
        QCOMPARE(texts.size(), 1); // and no "Done."
        QVERIFY2(texts[0].startsWith("Cannot save into \"" + small.path() +
                                     "/\": Read-only file system\r\n" + kSave + "at line 132\r\r"),
                 qPrintable(texts[0]));
    }

    void aFullDiskEndsTheSaveWithOneReport() {
        SmallFileSystem small({QStringLiteral("size=1m")});
        if (!small.mounted())
            QSKIP(qPrintable(small.reason()));
        SavingResults results;
        for (int i = 0; i < 10; ++i) {
            results.addRow(QStringLiteral("n%1.tga").arg(i, 2, 10, QLatin1Char('0')));
            // 300 << 10 is 307,200 bytes per file; ten of them, 3,000 KiB, cannot fit in 1 MiB, so
            // the disk fills partway.
            WriteBytes(results.run.rows[i].workingFile, QByteArray(300 << 10, char('a' + i)));
        }
        results.form.outputFolderEdit()->setText(small.path() + "/");
        results.save();

        const QStringList texts = results.messageTexts();
        QCOMPARE(texts.size(), 1); // and no "Done."
        QVERIFY2(texts[0].startsWith("Cannot save into \"" + small.path() +
                                     "/\": No space left on device\r\n" + kSave +
                                     "at line 132\r\r"),
                 qPrintable(texts[0]));
        // What fitted is saved whole.
        const QStringList saved = results.outputEntries(small.path());
        QVERIFY(!saved.isEmpty());
        for (const QString& name : saved) {
            // Names are "nNN-reduced.tga", so characters 1 and 2 give the row: "n03-reduced.tga"
            // gives 3.
            const int row = name.mid(1, 2).toInt();
            QCOMPARE(ReadBytes(small.path() + "/" + name), ReadBytes(results.working(row)));
        }
    }

    void plantedLinkIsReportedAndLeftAlone() {
        SavingResults results({"v00.tga", "v01.tga"});
        results.form.outputFolderEdit()->setText(results.out.path());
        QTemporaryDir home;
        const QString victim = home.filePath("victim-notes.txt");
        WriteBytes(victim, "my notes");
        const QString link = results.out.path() + "/v00-reduced.tga";
        // The first copy's name in the output folder is taken by a symbolic link to a file
        // elsewhere.
        QVERIFY(QFile::link(victim, link));
        results.save();

        const QStringList texts = results.messageTexts();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].startsWith("Cannot save \"" + link +
                                     "\": a symbolic link is in its place\r\n" + kSave +
                                     "at line 132\r\r"),
                 qPrintable(texts[0]));
        QCOMPARE(texts[1], QStringLiteral("Done."));
        // The file behind the link is unchanged and the link still points there, while the next
        // row is saved as usual.
        QCOMPARE(ReadBytes(victim), QByteArray("my notes"));
        QCOMPARE(QFileInfo(link).symLinkTarget(), victim);
        QCOMPARE(ReadBytes(results.out.path() + "/v01-reduced.tga"), ReadBytes(results.working(1)));
    }

    void vanishedFolderEndsTheSaveWithOneReport() {
        SavingResults results;
        for (int i = 0; i < 40; ++i)
            results.addRow(QStringLiteral("n%1.tga").arg(i, 2, 10, QLatin1Char('0')));
        const QString folder = results.out.path() + "/stick";
        QVERIFY(QDir().mkpath(folder));
        results.form.outputFolderEdit()->setText(folder + "/");
        // The folder goes while the save pumps events before its first row.
        QTimer::singleShot(0, &results.form, [&] { QVERIFY(QDir(folder).removeRecursively()); });
        results.save();

        const QStringList texts = results.messageTexts();
        // One report for the whole save: none of the 40 rows is reported on its own, and there is
        // no "Done.".
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith("Cannot save into \"" + folder +
                                     "/\": the folder no longer exists\r\n" + kSave +
                                     "at line 132\r\r"),
                 qPrintable(texts[0]));
        // The save does not recreate the folder, and the saving state is cleared afterwards.
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!results.state.saving());
    }

    void diskFullNamesTheFileAndLeavesNoTruncatedCopy() {
        SmallFileSystem small({QStringLiteral("size=3m")});
        if (!small.mounted())
            QSKIP(qPrintable(small.reason()));
        SavingResults results({"n01.tga", "n02.tga", "n03.tga"});
        // The middle row does not fit; the rows around it do.
        WriteBytes(results.run.rows[1].workingFile, QByteArray(4 << 20, 'x'));
        results.form.outputFolderEdit()->setText(small.path() + "/");
        results.save();

        const QStringList texts = results.messageTexts();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].startsWith("Cannot save \"" + small.path() +
                                     "/n02-reduced.tga\": No space left on device\r\n" + kSave +
                                     "at line 132\r\r"),
                 qPrintable(texts[0]));
        QCOMPARE(texts[1], QStringLiteral("Done."));
        // No partial n02-reduced.tga is left: only the two copies that fit.
        QCOMPARE(results.outputEntries(small.path()),
                 QStringList({"n01-reduced.tga", "n03-reduced.tga"}));
        QCOMPARE(ReadBytes(small.path() + "/n03-reduced.tga"), ReadBytes(results.working(2)));
    }

    void copiesKeepOrdinaryRights() {
        QTemporaryDir dir;
        WriteBytes(dir.filePath("from"), "bytes");
        CopyResultFile(dir.filePath("from"), dir.filePath("to"));
        QCOMPARE(ReadBytes(dir.filePath("to")), QByteArray("bytes"));
        // The copy gets the same permissions as its source.
        QCOMPARE(QFile::permissions(dir.filePath("to")), QFile::permissions(dir.filePath("from")));
        QVERIFY_THROWS_EXCEPTION(ApplicationError,
                                 CopyResultFile(dir.filePath("from"), dir.path()));
        // A copy from a missing source fails and leaves no destination file.
        QVERIFY_THROWS_EXCEPTION(ApplicationError,
                                 CopyResultFile(dir.filePath("missing"), dir.filePath("x")));
        QVERIFY(!QFileInfo::exists(dir.filePath("x")));
    }

    void interruptedCopyLeavesNoTruncatedFile_data() {
        QTest::addColumn<bool>("olderCopy");
        QTest::newRow("new destination") << false;
        QTest::newRow("replacing an older copy") << true;
    }
    void interruptedCopyLeavesNoTruncatedFile() {
#ifndef Q_OS_UNIX
        QSKIP("Needs a named pipe to hold the copy in the middle");
#else
        QFETCH(bool, olderCopy);
        QTemporaryDir dir;
        // The source is a pipe: the copy takes what the test writes and then waits for
        // more, so it can be killed at a known point.
        const QString source = dir.filePath("working.tga");
        // mkfifo makes a named pipe that only the owner may read and write.
        QVERIFY(mkfifo(QFile::encodeName(source).constData(), 0600) == 0);
        QDir().mkpath(dir.filePath("out"));
        const QString destination = dir.filePath("out/photo-reduced.tga");
        if (olderCopy)
            WriteBytes(destination, "the older copy");

        QProcess helper;
        // Runs the helper at the build-time COPY_HELPER_PATH with the source and destination as
        // its two arguments.
        helper.start(QStringLiteral(COPY_HELPER_PATH), {source, destination});
        QVERIFY(helper.waitForStarted());
        QFile pipe(source);
        // Opening a FIFO for writing blocks until a reader has it open, so this returns only once
        // the helper has opened the source.
        QVERIFY(pipe.open(QIODevice::WriteOnly));
        // 1 << 20 is one MiB.
        const QByteArray part(1 << 20, 'x');
        QCOMPARE(pipe.write(part), qint64(part.size()));
        QVERIFY(pipe.flush());
        // The flush returns once the copy has taken nearly all of it from the pipe; the
        // copy now waits for more with most of a megabyte written. Where the system shows
        // a process's open files, see that written part (the temporary file may have no
        // name at all).
#ifdef Q_OS_LINUX
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Each entry under /proc/<pid>/fd is a link to one open file; one under out larger
                // than 512 KiB is the copy in progress.
                const QString fds = QStringLiteral("/proc/%1/fd").arg(helper.processId());
                for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::AllEntries | QDir::System |
                                                                   QDir::NoDotAndDotDot)) {
                    if (fd.symLinkTarget().startsWith(dir.filePath("out")) &&
                        QFileInfo(fd.filePath()).size() > 512 * 1024)
                        return true;
                }
                return false;
            }(),
            10000);
#endif
        // Killing the helper partway through gives it no chance to tidy up, so whatever it left
        // stays in out.
        helper.kill();
        QVERIFY(helper.waitForFinished());
        pipe.close();

        // The older copy is still whole, or no destination exists at all.
        if (olderCopy)
            QCOMPARE(ReadBytes(destination), QByteArray("the older copy"));
        else
            QVERIFY(!QFileInfo::exists(destination));
        // Whatever is left behind carries no reduced name...
        for (const QString& name : QDir(dir.filePath("out")).entryList(QDir::Files))
            QVERIFY2(name == "photo-reduced.tga" ? olderCopy : !name.endsWith(".tga"),
                     qPrintable(name));
        // ...and nothing at all is: the copy had no name to leave behind.
        QCOMPARE(
            QDir(dir.filePath("out"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            olderCopy ? QStringList{"photo-reduced.tga"} : QStringList());
#endif
    }

    void backAndCloseWaitForASaveToEnd_data() {
        QTest::addColumn<bool>("closing");
        QTest::newRow("< Back") << false;
        QTest::newRow("close") << true;
    }
    void backAndCloseWaitForASaveToEnd() {
        QFETCH(bool, closing);
        SavingResults results({"a.tga", "b.tga", "c.tga"});
        results.form.outputFolderEdit()->setText(results.out.path());
        bool back = false;
        // Records whether the back signal was emitted.
        connect(&results.form, &ResultsWindow::backToMainWindow, [&] { back = true; });
        // Given while the save pumps events before its first row.
        QTimer::singleShot(0, &results.form, [&] {
            // The save is still running when the request arrives; it must neither delete the
            // working files nor hide the window yet.
            QVERIFY(results.state.saving());
            if (closing)
                results.form.close();
            else
                QTest::mouseClick(results.form.backButton(), Qt::LeftButton);
            QVERIFY(QFileInfo::exists(results.working(0)));
            QVERIFY(results.form.isVisible());
        });
        QStringList savedWhenDone;
        // Runs while "Done." is shown and captures what was saved at that moment.
        results.ui.whileMessageShown = [&](const ShownMessage&) {
            savedWhenDone = results.outputEntries(results.out.path());
        };
        results.save();

        QCOMPARE(results.messageTexts(), QStringList{"Done."});
        // All three copies exist by the time "Done." shows, so the pending leave did not cut the
        // save short.
        QCOMPARE(savedWhenDone, QStringList({"a-reduced.tga", "b-reduced.tga", "c-reduced.tga"}));
        QCOMPARE(results.outputEntries(results.out.path()), savedWhenDone);
        // Then the window was left after all, and the working files went with it.
        QVERIFY(!results.form.isVisible());
        // Back emits backToMainWindow only; close requests the quit instead.
        QCOMPARE(back, !closing);
        QCOMPARE(QuitRequested(), closing);
        // After leaving, the run folder path is cleared and the temporary folder is empty.
        QCOMPARE(results.form.runFolderPath(), QString());
        QCOMPARE(QDir(results.temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_MAIN(SavingTest)
#include "tst_saving.moc"
