/*
 * Tests the breadth-first folder walk that extends a list of folders with their sub-folders, along
 * with the attribute, name and listing helpers it relies on. Most cases build a real tree on disk
 * through TreeFixture, run WalkSubFolders from the tree's root and compare the resulting list,
 * made relative to that root, with the expected order. Injected SubFolderLister and
 * AttributeReader lambdas let a case fake listing errors, vanishing folders, platform attribute
 * values or a thrown error without touching the disk. ScriptedUi collects every message box the
 * walk would show, so clean cases also check that none was raised. The one case that requests a
 * quit clears that global request before it can fail.
 */
#include "IsolatedSettings.h"
#include "ScriptedUi.h"
#include "TreeFixture.h"
#include "common/ApplicationError.h"
#include "common/Quit.h"
#include "filelist/FileAttributes.h"
#include "filelist/FolderWalk.h"

#include <QTest>
#include <QTimer>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarnwick::common;
using namespace tarnwick::filelist;

namespace {
// The walk's folder list for a tree: every entry relative to the tree's root.
QStringList relativeTo(const TreeFixture& tree, const QStringList& folders) {
    QStringList relative;
    for (const QString& folder : folders)
        relative.append(folder.mid(tree.root().size() + 1));
    return relative;
}

// Walks recursively from the tree's root and returns the found folders relative to that root. The
// real lister and attribute reader are used unless a case injects its own.
QStringList walk(const TreeFixture& tree, ScriptedUi& ui,
                 const SubFolderLister& lister = ListSubFolders,
                 const AttributeReader& attributes = FileAttributes) {
    // Entries carry a trailing separator, the same form in which the walk appends the folders it
    // finds.
    QStringList folders{tree.root() + "/"};
    // true asks for every level below; withoutRecursionOnlyTheFirstLevelIsAdded passes false to
    // get only the first.
    WalkSubFolders(ui, folders, true, lister, attributes);
    return relativeTo(tree, folders);
}

// The file system's attribute values, except for the folders in `marked` (relative to
// the tree's root, "" for the root itself), which report the value given there, as
// Windows reports its own folders.
AttributeReader reportingAs(const TreeFixture& tree, const QVariantMap& marked) {
    return [root = tree.root(), marked](const QString& path) {
        // The walk may ask about a folder with or without its trailing separator (attributeValues
        // shows both give the same value), so the separator is chopped and "sys/" and "sys" both
        // match the key "sys"; root + "/" becomes "", the key for the root.
        QString relative = path.mid(root.size() + 1);
        if (relative.endsWith('/'))
            relative.chop(1);
        // The prefix check keeps paths outside the tree, such as "/" or the root without its
        // separator, from being cut into meaningless keys; those fall through to the real values.
        if (path.startsWith(root + "/") && marked.contains(relative))
            return marked.value(relative).toInt();
        return FileAttributes(path);
    };
}

// An effective user id of 0 is the superuser, whom folder permissions do not stop;
// anUnreadableFolderIsDroppedAndTheWalkGoesOn needs another process for that case.
bool runningAsRoot() {
    return geteuid() == 0;
}
} // namespace

class FolderWalkTest : public QObject {
    Q_OBJECT
private slots:
    void walksLevelByLevel() {
        TreeFixture tree;
        // The files force their folders into being. .hidden shows that a dot-named folder is still
        // walked, and B2 sorting after b, rather than before a as raw character codes would put
        // it, shows the name order is not plain code-point order.
        tree.files({"a/c/d/d1.tga", "b/e/e1.tga", "B2/x.tga", ".hidden/h.tga"});
        ScriptedUi ui;
        // The given folder first, then each level in name order, whatever the depth.
        QCOMPARE(walk(tree, ui),
                 (QStringList{"", ".hidden/", "a/", "b/", "B2/", "a/c/", "b/e/", "a/c/d/"}));
        // A clean walk shows no message box.
        QVERIFY(ui.messages.isEmpty());
    }

    void givenFoldersKeepTheirOrderAndDeeperLevelsFollow() {
        TreeFixture tree;
        tree.files({"one/sub/a.tga", "two/sub/b.tga"});
        ScriptedUi ui;
        // "missing" is never created. It stays in the list as given but adds nothing below it, and
        // the deeper level follows the given folders' order (two before one), not name order.
        QStringList folders{tree.path("two") + "/", tree.path("one") + "/",
                            tree.path("missing") + "/"};
        WalkSubFolders(ui, folders, true);
        QCOMPARE(relativeTo(tree, folders),
                 (QStringList{"two/", "one/", "missing/", "two/sub/", "one/sub/"}));
    }

    void withoutRecursionOnlyTheFirstLevelIsAdded() {
        TreeFixture tree;
        tree.files({"a/b/c.tga"});
        ScriptedUi ui;
        QStringList folders{tree.root() + "/"};
        // With recursion off, only the root's direct children are appended, so a/b never appears.
        WalkSubFolders(ui, folders, false);
        QCOMPARE(relativeTo(tree, folders), (QStringList{"", "a/"}));
    }

    void foldersMarkedAsThePlatformsOwnAreNeitherAddedNorSearched_data() {
        QTest::addColumn<QVariantMap>("marked");
        QTest::addColumn<QStringList>("expected");
        // Level by level, as the walk lists them when nothing is marked.
        const QStringList everything = QStringList{"", "a/", "junction/", "sys/", "z/"} +
                                       QStringList{"a/inner/", "junction/inner/", "sys/inner/"} +
                                       QStringList{"a/inner/deep/"};
        // The row names say what each value reports. A marked folder drops out together with
        // everything below it, and the walk continues with its siblings.
        QTest::newRow("hidden system folder and hidden system junction")
            << QVariantMap{{"sys", 22}, {"junction", 1046}}
            << QStringList{"", "a/", "z/", "a/inner/", "a/inner/deep/"};
        QTest::newRow("hidden system folder a level down")
            << QVariantMap{{"a/inner", 22}}
            << QStringList{"", "a/", "junction/", "sys/", "z/", "junction/inner/", "sys/inner/"};
        // 18 and 1040 are the values FileAttributes gives a hidden folder and a link to a folder
        // in attributeValues, so ordinary folders of those kinds are not held back.
        QTest::newRow("hidden only, and a plain link, are walked")
            << QVariantMap{{"sys", 18}, {"junction", 1040}} << everything;
        QTest::newRow("further bits set, walked")
            << QVariantMap{{"sys", 23}, {"junction", 1047}} << everything;
        QTest::newRow("system without hidden, walked")
            << QVariantMap{{"sys", 20}, {"junction", 1044}} << everything;
        // The folder the user chose is kept, so its own files are scanned, but nothing
        // below it is searched.
        QTest::newRow("the given folder hidden system") << QVariantMap{{"", 22}} << QStringList{""};
        QTest::newRow("the given folder a hidden system junction")
            << QVariantMap{{"", 1046}} << QStringList{""};
    }

    void foldersMarkedAsThePlatformsOwnAreNeitherAddedNorSearched() {
        QFETCH(QVariantMap, marked);
        QFETCH(QStringList, expected);
        TreeFixture tree;
        // Each of three top folders has an inner one, so excluding a marked folder shows both in
        // its own entry and in the entry below it; z has no sub-folder and always stays.
        tree.files({"a/inner/deep/x.tga", "sys/inner/x.tga", "junction/inner/x.tga", "z/x.tga"});
        ScriptedUi ui;
        // Only the attributes are faked; listing still reads the real tree.
        QCOMPARE(walk(tree, ui, ListSubFolders, reportingAs(tree, marked)), expected);
        QVERIFY(ui.messages.isEmpty());
    }

    void aDriveRootIsSearchedWhateverItsAttributes_data() {
        QTest::addColumn<int>("rootAttributes");
        QTest::newRow("plain") << 16;
        QTest::newRow("hidden system") << 22;
        QTest::newRow("hidden system junction") << 1046;
    }

    void aDriveRootIsSearchedWhateverItsAttributes() {
        QFETCH(int, rootAttributes);
        // Below the file system's root only the folder that holds the temporary folders
        // is listed, and nothing below that, so the walk stays small.
        const QString top = QDir::tempPath().section('/', 1, 1);
        QVERIFY(!top.isEmpty());
        // Returns a listing only for "/". Every other folder lists as empty and without error, so
        // the walk ends after one level.
        const SubFolderLister lister = [&](const QString& folder) {
            SubFolderListing listing;
            if (folder == "/")
                listing.names = {top};
            return listing;
        };
        // Every other path reports 16, the value FileAttributes gives a plain folder in
        // attributeValues.
        const AttributeReader attributes = [&](const QString& path) {
            return path == "/" ? rootAttributes : 16;
        };
        ScriptedUi ui;
        QStringList folders{"/"};
        WalkSubFolders(ui, folders, true, lister, attributes);
        // The root is searched whether it reports as plain, hidden system or hidden system
        // junction, matching IsSkippedFolder's root rows in folderAndFileRules.
        QCOMPARE(folders, (QStringList{"/", "/" + top + "/"}));
    }

    void unsafeNamesAreNeitherListedNorSearched() {
        TreeFixture tree;
        // The second and third names are rejected by HasUnsafeCharacters (a control code and a
        // question mark), and code 133 falls between the unsafe rows 127 and 159 of nameRules. The
        // accented name passes, and q?mark's deep folder is never reached.
        tree.files({"ok/deep/a.tga", QString("ctl\x01name/a.tga"), "q?mark/deep/a.tga",
                    QString::fromUtf8("caf\xc3\xa9/a.tga"), QString("del\u0085/a.tga")});
        // A name whose bytes are no UTF-8 cannot be spelt by the program.
        const QByteArray undecodable = QFile::encodeName(tree.root()) + "/raw\xff\xfe";
        // The raw name is made with POSIX mkdir because it cannot be spelt as a QString path.
        QCOMPARE(::mkdir(undecodable.constData(), 0755), 0);

        ScriptedUi ui;
        const QStringList folders = walk(tree, ui);
        ::rmdir(undecodable.constData());
        QCOMPARE(folders, (QStringList{"", QString::fromUtf8("caf\xc3\xa9/"), "ok/", "ok/deep/"}));
    }

    void longPathsStopTheSearchButKeepTheFolder() {
        TreeFixture tree;
        // Nested folders until the path with its separator reaches 260 characters.
        QString relative;
        QString full = tree.root() + "/";
        while (full.size() < 260) {
            // Each piece is at most 40 characters, well under the 260 that nameRules rejects, and
            // the last piece is cut to fit. For example, with a 30-character root plus separator,
            // the length runs 30, 71, 112, 153, 194, 235 and then a 25-character piece ends at
            // 261, so the total lands at 260 or one past it.
            const QString part = QString(qMin<qsizetype>(40, 260 - full.size()), QChar('n'));
            relative += part + "/";
            full += part + "/";
        }
        // "below" is a real folder under the over-long path; the walk keeps the long folder but
        // does not list it.
        tree.folder(relative + "below");
        ScriptedUi ui;
        const QStringList folders = walk(tree, ui);
        QVERIFY(folders.contains(relative));
        QVERIFY(!folders.contains(relative + "below/"));
    }

    void linksAreFollowedButNeverBackUpTheirOwnWay() {
        TreeFixture tree;
        TreeFixture elsewhere;
        tree.files({"a/a.tga", "b/b.tga"});
        elsewhere.files({"far/f.tga"});
        QVERIFY(QFile::link(tree.root(), tree.path("a/up")));      // to an ancestor
        QVERIFY(QFile::link(tree.path("b"), tree.path("b/self"))); // to itself
        QVERIFY(QFile::link(tree.path("b"), tree.path("a/tob")));  // a loop of two links
        QVERIFY(QFile::link(tree.path("a"), tree.path("b/toa")));
        // A link into an unrelated tree is followed like a folder, so out/ and out/far/ both
        // appear.
        QVERIFY(QFile::link(elsewhere.root(), tree.path("out"))); // a tree of its own
        QVERIFY(QFile::link(tree.path("nowhere"), tree.path("dangling")));

        ScriptedUi ui;
        // Traced against this list: a/up points at the root above it and b/self at its own parent,
        // so neither appears. a/tob and b/toa are each kept once, but the links seen through them
        // lead back to a folder already on the way down and are dropped. dangling has no target
        // and is absent too.
        QCOMPARE(walk(tree, ui),
                 (QStringList{"", "a/", "b/", "out/", "a/tob/", "b/toa/", "out/far/"}));
    }

    void attributeValues() {
        TreeFixture tree;
        tree.files({"plain.tga", ".hidden.tga", "locked.tga", "folder/x", ".hiddenfolder/x"});
        // With only the owner's read bit the file reports 33, unlike the plain file's 32.
        QFile::setPermissions(tree.path("locked.tga"), QFileDevice::ReadOwner);
        QVERIFY(QFile::link(tree.path("folder"), tree.path("linked")));
        QVERIFY(QFile::link(tree.path("plain.tga"), tree.path("link.tga")));

        QCOMPARE(FileAttributes(tree.path("plain.tga")), 32);
        QCOMPARE(FileAttributes(tree.path(".hidden.tga")), 34);
        QCOMPARE(FileAttributes(tree.path("locked.tga")), 33);
        QCOMPARE(FileAttributes(tree.path("folder")), 16);
        // A trailing separator does not change the value for a folder.
        QCOMPARE(FileAttributes(tree.path("folder") + "/"), 16);
        QCOMPARE(FileAttributes(tree.path(".hiddenfolder") + "/"), 18);
        // Through the trailing separator the link still reports its own value, 1040, not its
        // target's 16; the link to a file likewise differs from plain.tga's 32.
        QCOMPARE(FileAttributes(tree.path("linked") + "/"), 1040);
        QCOMPARE(FileAttributes(tree.path("link.tga")), 1056);
        // A path that does not exist, and an empty one, both give 0.
        QCOMPARE(FileAttributes(tree.path("missing")), 0);
        QCOMPARE(FileAttributes(QString()), 0);

        // "/" and "//" count as the drive root; a folder below it and an empty path do not.
        QVERIFY(IsDriveRoot("/"));
        QVERIFY(IsDriveRoot("//"));
        QVERIFY(!IsDriveRoot(tree.root() + "/"));
        QVERIFY(!IsDriveRoot(QString()));
    }

    void folderAndFileRules_data() {
        QTest::addColumn<int>("attributes");
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("folderSkipped");
        QTest::addColumn<bool>("fileSkipped");
        QTest::newRow("folder") << 16 << false << false << false;
        QTest::newRow("hidden folder") << 18 << false << false << false;
        // Among these rows only the hidden system folder and hidden system junction are skipped,
        // and only when they are not the root. The read-only variant 23 is walked, which the walk
        // test's "further bits set" row relies on.
        QTest::newRow("hidden system folder") << 22 << false << true << false;
        QTest::newRow("hidden system read-only folder") << 23 << false << false << false;
        QTest::newRow("hidden system junction") << 1046 << false << true << false;
        QTest::newRow("link to a folder") << 1040 << false << false << false;
        QTest::newRow("hidden system root") << 22 << true << false << false;
        QTest::newRow("hidden system junction root") << 1046 << true << false << false;
        // Among these rows IsSkippedFile skips only 34; the hidden-only 2 and the read-only hidden
        // 35 are kept.
        QTest::newRow("hidden plain file") << 34 << false << false << true;
        QTest::newRow("hidden only") << 2 << false << false << false;
        QTest::newRow("hidden read-only file") << 35 << false << false << false;
        QTest::newRow("plain file") << 32 << false << false << false;
    }

    void folderAndFileRules() {
        QFETCH(int, attributes);
        QFETCH(bool, root);
        QFETCH(bool, folderSkipped);
        QFETCH(bool, fileSkipped);
        QCOMPARE(IsSkippedFolder(attributes, root), folderSkipped);
        QCOMPARE(IsSkippedFile(attributes), fileSkipped);
    }

    void nameRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("unsafe");
        QTest::addColumn<bool>("walkable");
        QTest::newRow("plain") << "Textures" << false << true;
        // An empty name passes both checks.
        QTest::newRow("empty") << "" << false << true;
        QTest::newRow("blank and dot") << "a b.c" << false << true;
        QTest::newRow("accented") << QString::fromUtf8("Caf\xc3\xa9") << false << true;
        QTest::newRow("beyond Latin") << QString::fromUtf8("\xe5\x9c\x96") << false << true;
        QTest::newRow("tab") << "a\tb" << true << false;
        QTest::newRow("code 31") << QString("a") + QChar(31) << true << false;
        QTest::newRow("question mark") << "a?b" << true << false;
        QTest::newRow("code 127") << QString("a") + QChar(127) << true << false;
        QTest::newRow("code 159") << QString("a") + QChar(159) << true << false;
        // Rows 127, 159 and 160 mark the edges: 127 through 159 are unsafe and 160 is not.
        QTest::newRow("code 160") << QString("a") + QChar(160) << false << true;
        // "." and ".." are safe characters but are not walkable; three dots are.
        QTest::newRow("dot") << "." << false << false;
        QTest::newRow("dot dot") << ".." << false << false;
        QTest::newRow("three dots") << "..." << false << true;
        // 259 characters are walkable and 260 are not.
        QTest::newRow("259 characters") << QString(259, 'n') << false << true;
        QTest::newRow("260 characters") << QString(260, 'n') << false << false;
    }

    void nameRules() {
        QFETCH(QString, name);
        QFETCH(bool, unsafe);
        QFETCH(bool, walkable);
        QCOMPARE(HasUnsafeCharacters(name), unsafe);
        QCOMPARE(IsWalkableName(name), walkable);
    }

    void deniedAndVanishedFoldersAreDroppedAndTheWalkGoesOn() {
        TreeFixture tree;
        tree.files(
            {"denied/inner/x.tga", "gone/inner/x.tga", "odd/inner/x.tga", "fine/inner/x.tga"});
        // Listing failures as the file system reports them; "odd" fails with another
        // error after it has named one sub-folder.
        const SubFolderLister lister = [&](const QString& folder) {
            SubFolderListing listing;
            // A folder whose listing fails with permission denied or path not found is dropped
            // from the list without a message box. "odd" stays, and so does the one sub-folder it
            // named before its other error.
            if (folder == tree.path("denied") + "/")
                listing.error = kErrorPermissionDenied;
            else if (folder == tree.path("gone") + "/")
                listing.error = kErrorPathNotFound;
            else if (folder == tree.path("odd") + "/")
                listing = {{"inner"}, kErrorListingFailed, "I/O error"};
            else
                listing = ListSubFolders(folder);
            return listing;
        };
        ScriptedUi ui;
        // The expected order is the name order of the survivors; "denied" and "gone", which would
        // sort first, are missing entirely.
        QCOMPARE(walk(tree, ui, lister),
                 (QStringList{"", "fine/", "odd/", "fine/inner/", "odd/inner/"}));
        QVERIFY(ui.messages.isEmpty());
    }

    void aFolderRemovedBeforeItIsListedIsDropped() {
        TreeFixture tree;
        tree.files({"a/x.tga", "vanishing/inner/x.tga", "z/x.tga", "replaced/inner/x.tga"});
        // The walk has found each folder; it disappears (or turns into a file) just
        // before the file system is asked for its sub-folders.
        const SubFolderLister lister = [&](const QString& folder) {
            if (folder == tree.path("vanishing") + "/")
                QDir(folder).removeRecursively();
            if (folder == tree.path("replaced") + "/") {
                QDir(folder).removeRecursively();
                // "replaced" comes back as a file of the same name, which ListSubFolders also
                // treats as path not found.
                tree.file("replaced");
            }
            return ListSubFolders(folder);
        };
        // A path that does not exist and a path that names a file both report kErrorPathNotFound,
        // so both folders are dropped in the same way.
        QCOMPARE(ListSubFolders(tree.path("none")).error, kErrorPathNotFound);
        QCOMPARE(ListSubFolders(tree.path("a/x.tga")).error, kErrorPathNotFound);

        ScriptedUi ui;
        QCOMPARE(walk(tree, ui, lister), (QStringList{"", "a/", "z/"}));
    }

    void anUnreadableFolderIsDroppedAndTheWalkGoesOn() {
        TreeFixture tree;
        tree.files({"a/inner/x.tga", "locked/inner/x.tga", "z/inner/x.tga"});
        // Others may pass through the tree but not into "locked".
        QVERIFY(QFile::setPermissions(
            tree.root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                             QFileDevice::ReadOther | QFileDevice::ExeOther));
        // "locked" gets no permission bits at all.
        QVERIFY(QFile::setPermissions(tree.path("locked"), {}));
        const QStringList expected{"", "a/", "z/", "a/inner/", "z/inner/"};
        // Returns a bool so the same check can run in this process or in a forked child, which
        // reports it through its exit code.
        const auto walkIsRight = [&] {
            ScriptedUi ui;
            return ListSubFolders(tree.path("locked")).error == kErrorPermissionDenied &&
                   walk(tree, ui) == expected && ui.messages.isEmpty();
        };

        int outcome = 0;
        // A normal user cannot read "locked", so the check runs in-process.
        if (!runningAsRoot()) {
            outcome = walkIsRight() ? 0 : 1;
        } else {
            // The superuser reads every folder: the walk runs in a child process that has
            // given up those rights.
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                // The group is changed first, because after setuid the process no longer has the
                // right to change it. Exit code 2 means giving up rights failed and leads to the
                // skip below. _exit leaves without running the test framework's exit handlers in
                // the child.
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(2);
                _exit(walkIsRight() ? 0 : 1);
            }
            int status = 0;
            // Waits for the child, then requires a normal exit and takes its code as the outcome.
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status));
            outcome = WEXITSTATUS(status);
        }
        // The owner gets its rights back on "locked" before the skip or the final comparison can
        // end the test.
        QFile::setPermissions(tree.path("locked"), QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner);
        if (outcome == 2)
            QSKIP("running as the superuser without the right to give up its rights; the "
                  "denied case is covered through "
                  "deniedAndVanishedFoldersAreDroppedAndTheWalkGoesOn");
        QCOMPARE(outcome, 0);
    }

    void unexpectedFailuresAreReportedAndTheWalkGoesOn() {
        TreeFixture tree;
        tree.files({"a/inner/x.tga", "b/inner/x.tga"});
        const SubFolderLister lister = [&](const QString& folder) {
            // The thrown error is caught inside the walk. The folder stays in the list but its
            // sub-folder is never added, and the walk goes on to b.
            if (folder == tree.path("a") + "/")
                throw ApplicationError("Out of memory");
            return ListSubFolders(folder);
        };
        ScriptedUi ui;
        QCOMPARE(walk(tree, ui, lister), (QStringList{"", "a/", "b/", "b/inner/"}));
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages[0].title, QStringLiteral("Application Error"));
        QCOMPARE(ui.messages[0].icon, MessageIcon::Exclamation);
        // The text begins with the error's own message, followed by a fixed location line.
        QVERIFY(ui.messages[0].text.startsWith(
            "Out of memory\r\nin Halvick2021/08/31.AddFolder.GetSubDirectories2016 at line 102"
            "\r\r"));
    }

    void pumpsEventsAndStopsWhenTheProgramQuits() {
        TreeFixture tree;
        for (int i = 0; i < 30; ++i)
            tree.folder(QString("f%1/g/h").arg(i, 2, 10, QChar('0')));
        int listed = 0;
        const SubFolderLister lister = [&](const QString& folder) {
            ++listed;
            return ListSubFolders(folder);
        };
        // A window event handled in the middle of the walk closes the program.
        int pumped = 0;
        QTimer closer;
        // With a zero interval the timer fires each time the walk processes events, so pumped
        // counts those passes.
        closer.setInterval(0);
        connect(&closer, &QTimer::timeout, [&] {
            if (++pumped == 12)
                RequestQuit();
        });
        closer.start();

        ScriptedUi ui;
        const QStringList folders = walk(tree, ui, lister);
        // The flag is read and cleared before any check, because a failing QVERIFY returns at once
        // and would otherwise leave the quit request set for later tests.
        const bool quit = QuitRequested();
        ClearQuitRequest();
        QVERIFY(quit);
        // One pass beyond the twelfth that requested the quit is allowed.
        QVERIFY2(pumped <= 13, qPrintable(QString::number(pumped)));
        // At least twelve passes happen while at most two folders are listed, so the walk
        // processes events more often than once per listed folder.
        QVERIFY(listed <= 2);
        QVERIFY(folders.size() < 91);
    }
};

QTEST_GUILESS_MAIN(FolderWalkTest)
#include "tst_folderwalk.moc"
