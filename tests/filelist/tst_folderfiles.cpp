/*
 * Checks the three functions behind folder listing: matching a name against a wildcard pattern,
 * testing whether a path is an existing regular file, and listing a folder's matching files. The
 * tests build real trees on disk, including links and FIFOs made with POSIX mkfifo, so this file
 * needs a POSIX system.
 */
#include "TreeFixture.h"
#include "filelist/FolderFiles.h"

#include <QTest>
#include <sys/stat.h>

using namespace tarnwick::filelist;

class FolderFilesTest : public QObject {
    Q_OBJECT
private slots:
    // The rows fix the pattern rules. Matching ignores case, also for accented letters; * matches
    // any run, including none, and backtracks; ? matches exactly one character; brackets are plain
    // characters; *.* matches names with or without a dot; a.* matches the bare name a; and an
    // empty pattern matches nothing.
    void wildcardMatching_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("extension") << "a.tga"
                                   << "*.tga" << true;
        QTest::newRow("other case") << "PIC.TGA"
                                    << "*.tga" << true;
        QTest::newRow("accented other case") << QString::fromUtf8("\xc3\x89t\xc3\xa9.tga")
                                             << QString::fromUtf8("\xc3\xa9t\xc3\xa9.*") << true;
        QTest::newRow("other extension") << "a.tgax"
                                         << "*.tga" << false;
        QTest::newRow("extension inside") << "a.tga.bak"
                                          << "*.tga" << false;
        QTest::newRow("no extension") << "tga"
                                      << "*.tga" << false;
        QTest::newRow("only extension") << ".tga"
                                        << "*.tga" << true;
        QTest::newRow("all, with dot") << "a.txt"
                                       << "*.*" << true;
        QTest::newRow("all, without dot") << "README"
                                          << "*.*" << true;
        QTest::newRow("all, two dots") << "a.b.c"
                                       << "*.*" << true;
        QTest::newRow("name dot star, bare name") << "a"
                                                  << "a.*" << true;
        QTest::newRow("name dot star, other name") << "ab"
                                                   << "a.*" << false;
        QTest::newRow("question mark one") << "a1.tga"
                                           << "a?.tga" << true;
        QTest::newRow("question mark not none") << "a.tga"
                                                << "a?.tga" << false;
        QTest::newRow("brackets are plain") << "a[1].tga"
                                            << "a[1].tga" << true;
        QTest::newRow("brackets no class") << "a1.tga"
                                           << "a[1].tga" << false;
        QTest::newRow("stars in a row") << "abc.tga"
                                        << "**.tga" << true;
        QTest::newRow("backtracking") << "a.tga.tga"
                                      << "*.tga" << true;
        // An extension typed with its dot gives *..tga, which needs the doubled dot in the name.
        QTest::newRow("leading dot typed, doubled") << "a..tga"
                                                    << "*..tga" << true;
        QTest::newRow("leading dot typed, single") << "a.tga"
                                                   << "*..tga" << false;
        QTest::newRow("empty pattern") << "a.tga"
                                       << "" << false;
    }

    void wildcardMatching() {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(MatchesWildcard(name, pattern), matches);
    }

    // A link to a file counts as an existing file. A folder, a missing path, a dangling link, a
    // FIFO and an empty path do not.
    void existingFiles() {
        TreeFixture tree;
        tree.files({"a.tga", "folder/b.tga"});
        QVERIFY(QFile::link(tree.path("a.tga"), tree.path("link.tga")));
        QVERIFY(QFile::link(tree.path("missing.tga"), tree.path("dangling.tga")));
        QCOMPARE(::mkfifo(QFile::encodeName(tree.path("pipe.tga")).constData(), 0600), 0);

        QVERIFY(IsExistingFile(tree.path("a.tga")));
        QVERIFY(IsExistingFile(tree.path("link.tga")));
        QVERIFY(!IsExistingFile(tree.path("folder")));
        QVERIFY(!IsExistingFile(tree.path("missing.tga")));
        QVERIFY(!IsExistingFile(tree.path("dangling.tga")));
        QVERIFY(!IsExistingFile(tree.path("pipe.tga")));
        QVERIFY(!IsExistingFile(QString()));
    }

    // Only regular files directly in the folder are listed, including names that start with a dot
    // or ~. A folder named like a match, a dangling link, a FIFO and subfolder contents are left
    // out. A trailing separator gives the same result, and a missing folder gives an empty list.
    void listsMatchingFilesInNameOrder() {
        TreeFixture tree;
        tree.files({"b.tga", "A.TGA", "c.txt", ".hidden.tga", "~lock.tga", "sub/d.tga"});
        tree.folder("folder.tga");
        QVERIFY(QFile::link(tree.path("missing"), tree.path("dangling.tga")));
        QCOMPARE(::mkfifo(QFile::encodeName(tree.path("pipe.tga")).constData(), 0600), 0);

        const QStringList expected{".hidden.tga", "A.TGA", "b.tga", "~lock.tga"};
        QCOMPARE(ListFolderFiles(tree.root(), "*.tga"), expected);
        QCOMPARE(ListFolderFiles(tree.root() + "/", "*.tga"), expected);
        QCOMPARE(ListFolderFiles(tree.root(), "*.*"),
                 (QStringList{".hidden.tga", "A.TGA", "b.tga", "c.txt", "~lock.tga"}));
        QCOMPARE(ListFolderFiles(tree.root(), "*.png"), QStringList());
        QCOMPARE(ListFolderFiles(tree.path("missing"), "*.*"), QStringList());
    }

    void everyOneOfManyFilesIsListed_data() {
        QTest::addColumn<int>("files");
        QTest::newRow("none") << 0;
        QTest::newRow("100") << 100;
        QTest::newRow("101") << 101;
        QTest::newRow("151") << 151;
    }

    // Names are zero-padded so their text order matches their number order, and a .txt file beside
    // each .tga must be filtered out; the counts on both sides of 100 check that no file is lost
    // or listed twice.
    void everyOneOfManyFilesIsListed() {
        QFETCH(int, files);
        TreeFixture tree;
        QStringList expected;
        for (int i = 0; i < files; ++i) {
            const QString name = QString("f%1.tga").arg(i, 3, 10, QChar('0'));
            tree.file(name);
            tree.file(QString("g%1.txt").arg(i));
            expected.append(name);
        }
        QCOMPARE(ListFolderFiles(tree.root(), "*.tga"), expected);
    }
};

QTEST_GUILESS_MAIN(FolderFilesTest)
#include "tst_folderfiles.moc"
