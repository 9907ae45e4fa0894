/*
 * Covers the path helpers that take an explicit PathStyle, so Windows and POSIX rules both run on
 * any machine. Under Windows style "/" and "\" both separate; under POSIX style only "/" does and
 * a backslash is a name character. FileNamePart returns what follows the last separator and
 * EndsWithSeparator tests the last character. CollapseBackslashes shrinks doubled separators,
 * while a leading run becomes exactly two under Windows style and one under POSIX. The last test
 * goes through the native style and JoinPath, so it runs only where paths are POSIX.
 */
#include "common/Paths.h"

#include <QTest>

using namespace tarnwick::common;

class PathsTest : public QObject {
    Q_OBJECT
private slots:
    void fileNamePart_data() {
        QTest::addColumn<QString>("path");
        // The style is kept as an int in the table and cast back to PathStyle in the test.
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("name");
        const int win = int(PathStyle::Windows);
        const int posix = int(PathStyle::Posix);

        // Windows style: the name after the last "/" or "\", with its case kept.
        QTest::newRow("backslashes") << R"(C:\in\Wall.TGA)" << win << "Wall.TGA";
        QTest::newRow("slashes") << "/home/u/in/wall.tga" << win << "wall.tga";
        QTest::newRow("mixed") << R"(C:/in\sub/a b.tga)" << win << "a b.tga";
        QTest::newRow("no separator") << "wall.tga" << win << "wall.tga";
        // A trailing separator leaves an empty name.
        QTest::newRow("trailing separator") << "/home/u/" << win << "";
        QTest::newRow("empty") << "" << win << "";

        QTest::newRow("posix slashes") << "/home/u/in/wall.tga" << posix << "wall.tga";
        // Under POSIX style the backslash does not split, so all of "back\slash.tga" is the name.
        QTest::newRow("posix backslash is part of the name")
            << R"(/home/u/back\slash.tga)" << posix << R"(back\slash.tga)";
        QTest::newRow("posix backslash in a folder name")
            << R"(/home/u\v/wall.tga)" << posix << "wall.tga";
        QTest::newRow("posix no separator") << "wall.tga" << posix << "wall.tga";
        QTest::newRow("posix trailing separator") << "/home/u/" << posix << "";
        QTest::newRow("posix empty") << "" << posix << "";
    }
    void fileNamePart() {
        QFETCH(QString, path);
        QFETCH(int, style);
        QFETCH(QString, name);
        QCOMPARE(FileNamePart(path, PathStyle(style)), name);
    }

    void endsWithSeparator_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("ends");
        const int win = int(PathStyle::Windows);
        const int posix = int(PathStyle::Posix);
        QTest::newRow("slash") << "/srv/out/" << win << true;
        QTest::newRow("backslash") << R"(C:\out\)" << win << true;
        QTest::newRow("name") << R"(C:\out)" << win << false;
        QTest::newRow("empty") << "" << win << false;
        QTest::newRow("posix slash") << "/srv/out/" << posix << true;
        // Under POSIX the final backslash belongs to the last name, so the path does not end with
        // a separator.
        QTest::newRow("posix backslash is a name's last character")
            << R"(/srv/out\)" << posix << false;
        QTest::newRow("posix empty") << "" << posix << false;
    }
    void endsWithSeparator() {
        QFETCH(QString, path);
        QFETCH(int, style);
        QFETCH(bool, ends);
        QCOMPARE(EndsWithSeparator(path, PathStyle(style)), ends);
    }

    void collapseBackslashes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("expected");
        const int win = int(PathStyle::Windows);
        const int posix = int(PathStyle::Posix);

        QTest::newRow("empty") << "" << win << "";
        QTest::newRow("clean path unchanged") << R"(C:\a\b.tga)" << win << R"(C:\a\b.tga)";
        // "C:\\" in the middle collapses to one separator, unlike a leading pair, which stays as a
        // network path prefix.
        QTest::newRow("drive root join") << R"(C:\\a.tga)" << win << R"(C:\a.tga)";
        QTest::newRow("drive root join, slashes") << "C://a.tga" << win << "C:/a.tga";
        QTest::newRow("doubled inside") << R"(C:\a\\b\\c.tga)" << win << R"(C:\a\b\c.tga)";
        // Runs collapse by pairs from left to right: three characters are one pair plus one left
        // over, giving two; four are two pairs, also giving two.
        QTest::newRow("three become two") << R"(C:\a\\\b.tga)" << win << R"(C:\a\\b.tga)";
        QTest::newRow("four become two") << R"(C:\a\\\\b.tga)" << win << R"(C:\a\\b.tga)";
        QTest::newRow("network path keeps two")
            << R"(\\server\share\\a.tga)" << win << R"(\\server\share\a.tga)";
        QTest::newRow("network path, slashes")
            << "//server/share//a.tga" << win << "//server/share/a.tga";
        QTest::newRow("three leading become two")
            << R"(\\\server\a.tga)" << win << R"(\\server\a.tga)";
        // A single leading backslash is widened to two.
        QTest::newRow("one leading becomes two") << R"(\a\\b.tga)" << win << R"(\\a\b.tga)";
        // A path of separators alone still ends up with a leading run of exactly two.
        QTest::newRow("only separators") << R"(\\\)" << win << R"(\\)";
        // A mixed "/\" pair counts as doubled, and the first of the two characters is the one
        // kept.
        QTest::newRow("mixed pair collapses") << R"(C:/\a.tga)" << win << "C:/a.tga";

        QTest::newRow("posix clean path unchanged") << "/home/u/a.tga" << posix << "/home/u/a.tga";
        QTest::newRow("posix root join") << "//a.tga" << posix << "/a.tga";
        QTest::newRow("posix doubled inside") << "/a//b//c.tga" << posix << "/a/b/c.tga";
        QTest::newRow("posix three become two") << "/a///b.tga" << posix << "/a//b.tga";
        // Under POSIX a leading run of any length shrinks to the single root "/".
        QTest::newRow("posix leading run is the root") << "///srv/a.tga" << posix << "/srv/a.tga";
        QTest::newRow("posix relative") << "a//b.tga" << posix << "a/b.tga";
        // Under POSIX style backslashes are name characters and stay even when doubled.
        QTest::newRow("posix backslash is part of a name")
            << R"(/a\\b/c.tga)" << posix << R"(/a\\b/c.tga)";
    }

    void collapseBackslashes() {
        QFETCH(QString, path);
        QFETCH(int, style);
        QFETCH(QString, expected);
        QCOMPARE(CollapseBackslashes(path, PathStyle(style)), expected);
    }

    void joinAfterRootIsCleanedOnThisPlatform() {
        if (NativePathStyle() != PathStyle::Posix)
            QSKIP("the file system root is \"/\" only where paths are POSIX paths");
        // Whatever JoinPath makes of the root "/" and a name, the one-argument CollapseBackslashes
        // must leave a single root slash.
        QCOMPARE(CollapseBackslashes(JoinPath(QStringLiteral("/"), QStringLiteral("a.tga"))),
                 QStringLiteral("/a.tga"));
        QCOMPARE(JoinPath(QStringLiteral("/data"), QStringLiteral("a.tga")),
                 QStringLiteral("/data/a.tga"));
    }
};

QTEST_GUILESS_MAIN(PathsTest)
#include "tst_paths.moc"
