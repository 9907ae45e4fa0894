/*
 * Checks the wording of save errors that name paths, against the paths as the user's platform
 * writes them. Each data row lists input rows, says whether the output folder is to be a plain
 * file, and gives the start of the expected message with placeholders for the output and input
 * folders. The test fills SavingResults with those rows, types the folder in native form, saves,
 * and compares the first shown message with the expected text once it is filled in and converted
 * to native separators.
 */
#include "SavingResults.h"
#include "TgaFiles.h"
#include "common/Quit.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace tarnwick::common;

// What a save tells its user names paths as the platform's users write them: with "\" on
// Windows, where the program itself keeps "/".
class SaveMessagesTest : public QObject {
    Q_OBJECT
private slots:
    // Quit requests are process-wide, so each row starts with none.
    void cleanup() { ClearQuitRequest(); }

    void messagesNamePathsAsTheUserWritesThem_data() {
        QTest::addColumn<QStringList>("inputs"); // a leading "!" marks a failed row
        QTest::addColumn<bool>("folderIsAFile");
        // %1: the output folder, %2: the inputs folder; every "/" is a separator
        QTest::addColumn<QString>("expected");
        QTest::newRow("two inputs of one name")
            << QStringList{"x/same.tga", "y/same.tga"} << false
            << QStringLiteral("Cannot save \"%1/same-reduced.tga\": File already exists");
        QStringList many;
        for (const char* folder : {"x", "y"})
            for (int i = 0; i < 6; ++i)
                many << QStringLiteral("%1/n%2.tga").arg(QLatin1String(folder)).arg(i);
        // Two folders with the same six names: the six from y clash with the copies already made
        // from x, hence 6 files in one report.
        QTest::newRow("many of one name")
            << many << false
            << QStringLiteral("Cannot save 6 files into \"%1\": File already exists");
        QTest::newRow("nothing to save")
            << QStringList{"!sub/failed.tga"} << false
            << QStringLiteral("Cannot save \"%1/failed-reduced.tga\": \"%2/sub/failed.tga\" was "
                              "not reduced");
        QTest::newRow("the folder is a file")
            << QStringList{"a.tga"} << true
            << QStringLiteral("\"%1\" is a file, not a folder. Please select another folder.");
    }
    void messagesNamePathsAsTheUserWritesThem() {
        QFETCH(QStringList, inputs);
        QFETCH(bool, folderIsAFile);
        QFETCH(QString, expected);
        SavingResults results;
        for (const QString& input : inputs)
            results.addRow(input.startsWith('!') ? input.mid(1) : input, !input.startsWith('!'));
        QString folder = results.out.path();
        if (folderIsAFile) {
            folder += QStringLiteral("/plain.txt");
            WriteBytes(folder, "not a folder");
        }
        // Typed as the platform's users write it.
        results.form.outputFolderEdit()->setText(QDir::toNativeSeparators(folder));
        results.save();
        const QStringList texts = results.messageTexts();
        QVERIFY(!texts.isEmpty());
        // replace rather than arg leaves the rest of the text as it is; converting after filling
        // turns every "/" of both the template and the two folders into the native form.
        const QString message =
            QDir::toNativeSeparators(QString(expected)
                                         .replace(QStringLiteral("%1"), folder)
                                         .replace(QStringLiteral("%2"), results.inputs.path()));
        // startsWith, since a report goes on past the sentence checked here.
        QVERIFY2(texts.first().startsWith(message),
                 qPrintable(texts.first() + "\nwanted: " + message));
    }
};

QTEST_MAIN(SaveMessagesTest)
#include "tst_savemessages.moc"
