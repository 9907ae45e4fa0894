/*
 * Tests WildcardMatches, which compares one name against a pattern of * and ?, and
 * ExpandWildcards, which replaces arguments whose last component is a pattern with matching names
 * from that folder. The expansion test hands in a lister built from a fixed map of folder strings
 * to entries, so no disk is read. A folder missing from the map lists as empty. Results are turned
 * back from UTF-8 bytes into strings before comparing.
 */
#include "batch/WildcardArguments.h"

#include <QMap>
#include <QTest>

using namespace tarnwick::batch;

// A Windows shell passes `textures\*.tga` as it is; the program must expand it as a Windows
// user expects, and must leave alone what is no pattern or matches nothing.
class TestWildcardArguments : public QObject {
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
    void expands_data();
    void expands();
};

void TestWildcardArguments::matches_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("star, any case") << "*.tga"
                                    << "Wall.TGA" << true;
    // A * may match zero characters.
    QTest::newRow("star takes nothing") << "wall*.tga"
                                        << "wall.tga" << true;
    // The whole name must be used up: .tga matches in the middle, but the name runs on with .bak.
    QTest::newRow("other extension") << "*.tga"
                                     << "wall.tga.bak" << false;
    QTest::newRow("question mark is one character") << "wall?.tga"
                                                    << "wall1.tga" << true;
    QTest::newRow("question mark is not none") << "wall?.tga"
                                               << "wall.tga" << false;
    // The first try pairs the pattern's a with the name's first a; the second star must then
    // stretch over xxax to reach the b, so the matcher has to retry rather than settle on its
    // first choices.
    QTest::newRow("two stars, backtracking") << "*a*b.tga"
                                             << "xaxxaxb.tga" << true;
    QTest::newRow("two stars, no match") << "*a*b.tga"
                                         << "xaxxaxc.tga" << false;
    // Case is ignored beyond ASCII as well, so É matches é.
    QTest::newRow("non-ASCII case")
        << QString::fromUtf8("ÉTÉ*.tga") << QString::fromUtf8("été1.tga") << true;
    QTest::newRow("brackets are plain characters") << "[a].tga"
                                                   << "[a].tga" << true;
    QTest::newRow("brackets are no class") << "[a].tga"
                                           << "a.tga" << false;
    // Two hundred a's and no b: the row name asks that this fail without trying every way of
    // splitting the name among the eleven stars.
    QTest::newRow("many stars stay cheap")
        << "*a*a*a*a*a*a*a*a*a*a*b" << QString(200, u'a') << false;
}

void TestWildcardArguments::matches() {
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QCOMPARE(WildcardMatches(pattern, name), expected);
}

void TestWildcardArguments::expands_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no pattern") << QStringList{"a.tga", "dir"} << QStringList{"a.tga", "dir"};
    // Matches come sorted by name ignoring case (a, B, c), not in the listing's c, B, a order; the
    // folder part keeps its backslash as typed.
    QTest::newRow("in a folder, backslash, name order ignoring case")
        << QStringList{"textures\\*.tga"}
        << QStringList{"textures\\a.TGA", "textures\\B.tga", "textures\\c.tga"};
    // This listing has no . or ..; ? matches only the one-letter stems, so notes.txt drops out.
    QTest::newRow("slash separates too")
        << QStringList{"textures/?.tga"}
        << QStringList{"textures/a.TGA", "textures/B.tga", "textures/c.tga"};
    // The empty key stands for the current folder; * matches the folder textures but skips the .
    // and .. entries.
    QTest::newRow("folders match, dots never") << QStringList{"*"} << QStringList{"textures"};
    QTest::newRow("nothing matches: kept as typed")
        << QStringList{"textures\\*.png"} << QStringList{"textures\\*.png"};
    // Only the last component is expanded; a * in a folder part leaves the whole argument
    // unchanged.
    QTest::newRow("a pattern above the last component is kept")
        << QStringList{"tex*\\a.tga"} << QStringList{"tex*\\a.tga"};
    QTest::newRow("unlistable folder: kept")
        << QStringList{"gone\\*.tga"} << QStringList{"gone\\*.tga"};
    QTest::newRow("order of arguments kept") << QStringList{"z.tga", "textures\\c*", "a.tga"}
                                             << QStringList{"z.tga", "textures\\c.tga", "a.tga"};
}

void TestWildcardArguments::expands() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    // Keys are the argument's folder part, separator included, exactly as ExpandWildcards passes
    // it.
    const QMap<QByteArray, QList<QByteArray>> folders{
        {"", {".", "..", "textures"}},
        {"textures\\", {".", "..", "c.tga", "B.tga", "a.TGA", "notes.txt"}},
        {"textures/", {"c.tga", "B.tga", "a.TGA", "notes.txt"}},
    };
    QList<QByteArray> paths;
    for (const QString& argument : arguments)
        paths.append(argument.toUtf8());
    const QList<QByteArray> result =
        ExpandWildcards(paths, [&](const QByteArray& folder) { return folders.value(folder); });
    QStringList got;
    for (const QByteArray& path : result)
        got.append(QString::fromUtf8(path));
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestWildcardArguments)
#include "tst_wildcardarguments.moc"
