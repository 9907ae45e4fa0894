/*
 * Tests the add-all-files-in-folder flow. It asks for an extension, then a folder, stores both as
 * settings, sets the pointer busy while it adds the folder's files level by level, and then
 * restores the pointer. ScriptedUi supplies dialog answers and records each dialog, MemoryFileList
 * collects the added paths, and tests that store settings create an IsolatedSettings first. Other
 * tests cover cancelling, the pattern built from the extension, error reporting during the scan,
 * stopping on a quit request and the trailing-separator rule of the folder browser.
 */
#include "IsolatedSettings.h"
#include "MemoryFileList.h"
#include "ScriptedUi.h"
#include "TreeFixture.h"
#include "common/ApplicationError.h"
#include "common/Pointer.h"
#include "common/Quit.h"
#include "common/Settings.h"
#include "filelist/FolderBrowser.h"
#include "filelist/FolderScan.h"

#include <QTest>
#include <QTimer>

using namespace tarnwick::common;
using namespace tarnwick::filelist;

namespace {
// The exact prompt text, with its bare carriage returns, that the extension input box must show.
const QString kPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");

// One press of "Add All TGA File(s) In Folder" with scripted answers.
struct Scan {
    ScriptedUi ui;
    MemoryFileList list;
    QList<int> pointers;
    // A made-up address that is only compared, to check that the owner handed to the scan reaches
    // the browser.
    QWidget* owner = reinterpret_cast<QWidget*>(0x1234);

    // Queues one answer for each of the two dialogs and records, in order, every pointer value the
    // scan sets.
    void run(const QString& extension, const QString& folder) {
        ui.inputAnswers = {extension};
        ui.browseAnswers = {folder};
        AddAllFilesInFolder(ui, QStringLiteral("The App"), owner, list,
                            [this](int pointer) { pointers.append(pointer); });
    }
};
} // namespace

class FolderScanTest : public QObject {
    Q_OBJECT
private slots:
    void asksForExtensionAndFolderAndRemembersBoth() {
        IsolatedSettings settings;
        TreeFixture tree;
        Scan scan;
        scan.run("png", tree.root());

        QCOMPARE(scan.ui.inputBoxes.size(), 1);
        QCOMPARE(scan.ui.inputBoxes[0].prompt, kPrompt);
        QCOMPARE(scan.ui.inputBoxes[0].title, QStringLiteral("The App"));
        QCOMPARE(scan.ui.inputBoxes[0].preset, QStringLiteral("tga"));
        QCOMPARE(scan.ui.browses.size(), 1);
        QCOMPARE(scan.ui.browses[0].title, QStringLiteral("Please select folder:"));
        QCOMPARE(scan.ui.browses[0].start, QString());
        QCOMPARE(scan.ui.browses[0].owner, scan.owner);
        QCOMPARE(ReadSetting("Extension", "none"), QStringLiteral("png"));
        QCOMPARE(ReadSetting("LastFolder", "none"), tree.root());
        // The pointer goes busy once and back to default once.
        QCOMPARE(scan.pointers, (QList<int>{kPointerBusy, kPointerDefault}));
        QVERIFY(scan.ui.messages.isEmpty());

        Scan again;
        // An empty answer cancels, yet the preset shown is the extension stored by the first run.
        again.run("", QString());
        QCOMPARE(again.ui.inputBoxes[0].preset, QStringLiteral("png"));
    }

    void startsTheBrowserInTheLastFolder() {
        IsolatedSettings settings;
        TreeFixture tree;
        WriteSetting("LastFolder", tree.path("old"));
        Scan scan;
        // The browser starts from the stored LastFolder, not from the folder it is about to
        // return.
        scan.run("*", tree.root() + "/");
        QCOMPARE(scan.ui.browses[0].start, tree.path("old"));
        // The browser hands back a folder without its separator, and so it is kept.
        QCOMPARE(ReadSetting("LastFolder", "none"), tree.root());
    }

    void cancellingChangesNothingMore_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("browses");
        QTest::addColumn<QString>("storedExtension");
        QTest::newRow("extension prompt cancelled") << ""
                                                    << "chosen" << 0 << "unset";
        QTest::newRow("browser cancelled") << "tga"
                                           << "" << 1 << "tga";
    }

    // Cancelling the prompt stops before the browser and stores nothing; cancelling the browser
    // keeps the stored extension but sets no folder. Either way the pointer is untouched and
    // nothing is added.
    void cancellingChangesNothingMore() {
        QFETCH(QString, extension);
        QFETCH(QString, folder);
        QFETCH(int, browses);
        QFETCH(QString, storedExtension);
        IsolatedSettings settings;
        TreeFixture tree;
        tree.file("a.tga");
        Scan scan;
        scan.run(extension, folder.isEmpty() ? QString() : tree.root());
        QCOMPARE(scan.ui.browses.size(), browses);
        QCOMPARE(ReadSetting("Extension", "unset"), storedExtension);
        QCOMPARE(ReadSetting("LastFolder", "unset"), QStringLiteral("unset"));
        QVERIFY(scan.pointers.isEmpty());
        QVERIFY(scan.list.items.isEmpty());
        QVERIFY(scan.ui.messages.isEmpty());
    }

    void addsTheFolderFilesThenEachLevel() {
        IsolatedSettings settings;
        TreeFixture tree;
        tree.files({"z.tga", "a.TGA", "notes.txt", "~lock.tga", ".hidden.tga", ".kept.tga",
                    "b/b.tga", "a/a.tga", "a/c/deep.tga", ".dot/h.tga", "b/~x.tga"});
        tree.folder("folder.tga");
        QFile::setPermissions(tree.path(".kept.tga"), QFileDevice::ReadOwner);
        Scan scan;
        // Root files come first in name order, then the files of each first-level folder, then the
        // second level. Names starting with ~, other extensions and the folder named folder.tga
        // are left out, and the hidden .dot folder is still walked.
        scan.run("tga", tree.root());
        // A hidden plain file is left out; hidden and read-only is not that file.
        QCOMPARE(scan.list.items, tree.paths({".kept.tga", "a.TGA", "z.tga", ".dot/h.tga",
                                              "a/a.tga", "b/b.tga", "a/c/deep.tga"}));
    }

    // The answer becomes the pattern: * lists every file except the one starting with ~, .tga
    // matches only the doubled-dot name, and a plain extension matches files with that extension.
    void extensionPatterns_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all files") << "*" << QStringList{"a.tga", "b..tga", "c.txt", "README"};
        QTest::newRow("typed with a dot") << ".tga" << QStringList{"b..tga"};
        QTest::newRow("other extension") << "txt" << QStringList{"c.txt"};
        QTest::newRow("no such files") << "png" << QStringList{};
    }

    void extensionPatterns() {
        QFETCH(QString, extension);
        QFETCH(QStringList, expected);
        IsolatedSettings settings;
        TreeFixture tree;
        tree.files({"a.tga", "b..tga", "c.txt", "README", "~d.txt"});
        Scan scan;
        scan.run(extension, tree.root());
        QCOMPARE(scan.list.items, tree.paths(expected));
    }

    void theSameFolderTwiceListsItsFilesTwice() {
        IsolatedSettings settings;
        TreeFixture tree;
        tree.files({"a.tga", "sub/b.tga"});
        Scan scan;
        scan.run("tga", tree.root());
        scan.run("tga", tree.root());
        // Nothing removes duplicates, so the second run appends the same paths again in the same
        // order.
        QCOMPARE(scan.list.items,
                 tree.paths({"a.tga", "sub/b.tga"}) + tree.paths({"a.tga", "sub/b.tga"}));
    }

    void staysBusyWhileTheWalkPumpsEvents() {
        IsolatedSettings settings;
        TreeFixture tree;
        for (int i = 0; i < 5; ++i)
            tree.file(QString("f%1/x.tga").arg(i));
        ScriptedUi ui;
        MemoryFileList list;
        int pointer = kPointerDefault;
        QList<int> seenWhilePumping;
        QTimer watcher;
        watcher.setInterval(0);
        // The timer fires only while the scan pumps events, so each recorded value is the pointer
        // as it was mid-scan.
        connect(&watcher, &QTimer::timeout, [&] { seenWhilePumping.append(pointer); });
        watcher.start();

        ui.inputAnswers = {"tga"};
        ui.browseAnswers = {tree.root()};
        AddAllFilesInFolder(ui, "App", nullptr, list, [&](int value) { pointer = value; });
        watcher.stop();
        QVERIFY(!seenWhilePumping.isEmpty());
        QVERIFY(std::all_of(seenWhilePumping.begin(), seenWhilePumping.end(),
                            [](int seen) { return seen == kPointerBusy; }));
        QCOMPARE(pointer, int(kPointerDefault));
        QCOMPARE(list.count(), 5);
    }

    void aFailingStepIsReportedAndTheScanGoesOnToTheEnd() {
        IsolatedSettings settings;
        TreeFixture tree;
        tree.files({"a.tga"});
        Scan scan;
        scan.ui.inputAnswers = {"tga"};
        scan.ui.browseAnswers = {tree.root()};
        QList<int> pointers;
        // The callback throws on busy. The error becomes one message that starts with its own text
        // and a fixed location line, the file is still added, and the default pointer is still set
        // afterwards.
        AddAllFilesInFolder(scan.ui, "App", nullptr, scan.list, [&](int pointer) {
            if (pointer == kPointerBusy)
                throw ApplicationError("No hourglass");
            pointers.append(pointer);
        });
        QCOMPARE(scan.ui.messages.size(), 1);
        QVERIFY(scan.ui.messages[0].text.startsWith(
            "No hourglass\r\nin Pellmoor2021/08/31.Form1.PushButton3_Click at line 108\r\r"));
        QCOMPARE(scan.list.items, tree.paths({"a.tga"}));
        QCOMPARE(pointers, QList<int>{kPointerDefault});
    }

    void listingStopsOnceTheProgramQuits() {
        TreeFixture tree;
        tree.files({"a.tga", "b.tga"});
        MemoryFileList list;
        // A quit request made before listing means nothing is added; once it is cleared, the same
        // call lists both files.
        RequestQuit();
        AddFolderFiles({tree.root() + "/"}, "*.*", list);
        ClearQuitRequest();
        QVERIFY(list.items.isEmpty());
        AddFolderFiles({tree.root() + "/"}, "*.*", list);
        QCOMPARE(list.items, tree.paths({"a.tga", "b.tga"}));
    }

    // A cancelled browse gives an empty string, any run of trailing separators is stripped, and
    // the root keeps its one separator.
    void browserGivesRootsWithTheirSeparatorAndOtherFoldersWithout_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cancelled") << ""
                                   << "";
        QTest::newRow("folder") << "/data/pics"
                                << "/data/pics";
        QTest::newRow("folder with separator") << "/data/pics/"
                                               << "/data/pics";
        QTest::newRow("folder with two separators") << "/data/pics//"
                                                    << "/data/pics";
        QTest::newRow("root") << "/"
                              << "/";
    }

    void browserGivesRootsWithTheirSeparatorAndOtherFoldersWithout() {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        ScriptedUi ui;
        ui.browseAnswers = {answer};
        // Another made-up address, compared only, to check that owner, title and start folder
        // reach the browser unchanged.
        auto* owner = reinterpret_cast<QWidget*>(0x42);
        QCOMPARE(BrowseForFolder(ui, owner, "Pick", "/start/here"), expected);
        QCOMPARE(ui.browses.size(), 1);
        QCOMPARE(ui.browses[0].owner, owner);
        QCOMPARE(ui.browses[0].title, QStringLiteral("Pick"));
        QCOMPARE(ui.browses[0].start, QStringLiteral("/start/here"));
    }
};

QTEST_GUILESS_MAIN(FolderScanTest)
#include "tst_folderscan.moc"
