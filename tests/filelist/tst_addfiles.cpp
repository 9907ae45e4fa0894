/*
 * Tests AddPickedFiles and DialogResultText against a scripted interface and an in-memory list.
 * ScriptedUi is given the file dialog's answers up front and records each dialog and message
 * shown. Each test then checks the dialog's title and filter, what lands in the list after its
 * existing item, and which messages appeared. The size limit is tested with selections whose
 * dialog result text has an exact length around 30000 characters. Past that length the list must
 * stay unchanged and a single message must appear.
 */
#include "MemoryFileList.h"
#include "ScriptedUi.h"
#include "filelist/AddFiles.h"

#include <QTest>

using namespace tarnwick::common;
using namespace tarnwick::filelist;

namespace {
// Where the picked files lie: a file dialog gives full paths, which on Windows begin with
// a drive (a path beginning with one separator would be a network path there).
#ifdef Q_OS_WIN
const QString kRoot = QStringLiteral("C:");
#else
// Elsewhere, paths begin at the root separator with no prefix.
const QString kRoot;
#endif

// The expected message text, with its line breaks written as carriage returns.
const QString kTooMany = QStringLiteral(
    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");

// Names in `folder` whose dialog result text is exactly `length` characters long.
QStringList pickedWithResultLength(const QString& folder, qsizetype length) {
    QStringList paths;
    // The count starts at the folder's length because the result text begins with the folder; each
    // file then adds a NUL and its name.
    qsizetype size = folder.size();
    int i = 0;
    while (size < length) {
        // NUL and a name of at most 100 characters per file.
        const qsizetype nameLength = qMin<qsizetype>(100, length - size - 1);
        const QString number = QString::number(i++);
        // The leading number keeps the names distinct; 'n' pads each name to its length.
        QString name = number + QString(qMax<qsizetype>(0, nameLength - number.size()), 'n');
        paths.append(folder + "/" + name);
        size += 1 + name.size();
    }
    return paths;
}
} // namespace

class AddFilesTest : public QObject {
    Q_OBJECT
private slots:
    void dialogResultText() {
        // One path comes back as it is. Several come back as their folder, then each name, joined
        // by NUL characters, and a root folder keeps its separator.
        QCOMPARE(DialogResultText({}), QString());
        QCOMPARE(DialogResultText({"/data/a.tga"}), QStringLiteral("/data/a.tga"));
        QCOMPARE(DialogResultText({"/data/a.tga", "/data/b.tga"}),
                 QStringLiteral("/data") + QChar(0) + "a.tga" + QChar(0) + "b.tga");
        QCOMPARE(DialogResultText({"/a.tga", "/b.tga"}),
                 QStringLiteral("/") + QChar(0) + "a.tga" + QChar(0) + "b.tga");
    }

    void addsWhatIsPicked_data() {
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("cancelled") << QStringList{} << QStringList{};
        QTest::newRow("one file unchanged")
            << QStringList{"/data//x.TGA"} << QStringList{"/data//x.TGA"};
        QTest::newRow("several in the picked order")
            << QStringList{kRoot + "/data/c.tga", kRoot + "/data/a.tga", kRoot + "/data/b.tga"}
            << QStringList{kRoot + "/data/c.tga", kRoot + "/data/a.tga", kRoot + "/data/b.tga"};
        QTest::newRow("several in the root")
            << QStringList{kRoot + "/a.tga", kRoot + "/b.tga", kRoot + "/c.tga"}
            << QStringList{kRoot + "/a.tga", kRoot + "/b.tga", kRoot + "/c.tga"};
        QTest::newRow("the same file twice")
            << QStringList{kRoot + "/data/a.tga", kRoot + "/data/a.tga"}
            << QStringList{kRoot + "/data/a.tga", kRoot + "/data/a.tga"};
    }

    void addsWhatIsPicked() {
        QFETCH(QStringList, picked);
        QFETCH(QStringList, expected);
        ScriptedUi ui;
        MemoryFileList list;
        // An item already in the list checks that picked files are appended after it.
        list.add("/already/there.tga");
        ui.openFilesAnswers = {picked};
        AddPickedFiles(ui, "App", list);

        QCOMPARE(ui.openFileDialogs.size(), 1);
        QCOMPARE(ui.openFileDialogs[0].title,
                 QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files"));
        QCOMPARE(ui.openFileDialogs[0].filter, QStringLiteral("All TGA Files (*.tga)"));
        QCOMPARE(list.items, QStringList{"/already/there.tga"} + expected);
        QVERIFY(ui.messages.isEmpty());
    }

    void aSelectionTooLongForTheDialogAddsNothing_data() {
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<bool>("added");
        // 30000 is accepted and 30001 is refused, so the limit includes its own value.
        QTest::newRow("exactly the limit") << qsizetype(30000) << true;
        QTest::newRow("one more") << qsizetype(30001) << false;
        QTest::newRow("far more") << qsizetype(90000) << false;
    }

    void aSelectionTooLongForTheDialogAddsNothing() {
        QFETCH(qsizetype, length);
        QFETCH(bool, added);
        const QStringList picked = pickedWithResultLength(kRoot + "/data/pictures", length);
        // Confirms that the selection hits the intended length before the limit is tested.
        QCOMPARE(DialogResultText(picked).size(), length);

        ScriptedUi ui;
        MemoryFileList list;
        ui.openFilesAnswers = {picked};
        AddPickedFiles(ui, "App", list);
        if (added) {
            QCOMPARE(list.items, picked);
            QVERIFY(ui.messages.isEmpty());
            return;
        }
        QVERIFY(list.items.isEmpty());
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages[0].text, kTooMany);
        QCOMPARE(ui.messages[0].title, QStringLiteral("App"));
        QCOMPARE(ui.messages[0].buttons, MessageButtons::Ok);
        QCOMPARE(ui.messages[0].icon, MessageIcon::None);
    }

    void oneOverlongPathIsTooMuchAsWell() {
        ScriptedUi ui;
        MemoryFileList list;
        // A single path of 30001 characters, longer than the limit on its own.
        ui.openFilesAnswers = {{"/" + QString(30000, 'n')}};
        AddPickedFiles(ui, "App", list);
        QVERIFY(list.items.isEmpty());
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages[0].text, kTooMany);
    }
};

QTEST_GUILESS_MAIN(AddFilesTest)
#include "tst_addfiles.moc"
