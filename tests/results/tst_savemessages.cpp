#include "IsolatedSettings.h"
#include "ScriptedUi.h"
#include "TgaFiles.h"
#include "common/FlowState.h"
#include "common/Quit.h"
#include "reduce/RunFolder.h"
#include "results/ResultsWindow.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick::common;
using namespace tarnwick::reduce;
using namespace tarnwick::results;

namespace {

// Paths in what a save tells its user, written as the platform's users write them: with
// "\" on Windows, where the program itself keeps "/".
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A results window after a run made by hand: rows whose working files sit in a private
// run folder, saved into `out` through the window's own button.
struct Saving {
    Saving() {
        qputenv("TEMP", QDir::toNativeSeparators(temp.path()).toLocal8Bit());
        form.load();
        form.show();
    }
    ~Saving() { qunsetenv("TEMP"); }

    // A row for the input `name` below the inputs folder; a failed row has no working file.
    void addRow(const QString& name, bool reduced = true) {
        if (run.folderPath().isEmpty())
            run.keepFolder(std::make_unique<RunFolder>());
        const int k = static_cast<int>(run.rows.size());
        const QString working = run.folderPath() + QStringLiteral("/qarnel2222222%1.tga").arg(k);
        if (reduced)
            WriteBytes(working, MakeTga(4 + k, 2, 3, static_cast<unsigned>(k)));
        const QString input = inputs.path() + QLatin1Char('/') + name;
        run.rows.append({input, working, 1024, reduced ? std::optional<qint64>(100) : std::nullopt,
                         reduced ? QString() : QStringLiteral("truncated")});
    }
    QStringList save(const QString& folderText) {
        form.showRun(std::move(run));
        form.outputFolderEdit()->setText(folderText);
        QTest::mouseClick(form.saveButton(), Qt::LeftButton);
        QStringList texts;
        for (const ShownMessage& m : ui.messages)
            texts << m.text;
        return texts;
    }

    IsolatedSettings settings;
    QTemporaryDir temp;
    QTemporaryDir inputs;
    QTemporaryDir out;
    ScriptedUi ui;
    AppContext context{ui, inputs.path(), QStringLiteral("Tarnwick")};
    FlowState state;
    ResultsWindow form{context, state};
    RunResults run;
};

} // namespace

class SaveMessagesTest : public QObject {
    Q_OBJECT
private slots:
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
        Saving saving;
        for (const QString& input : inputs)
            saving.addRow(input.startsWith('!') ? input.mid(1) : input, !input.startsWith('!'));
        QString folder = saving.out.path();
        if (folderIsAFile) {
            folder += QStringLiteral("/plain.txt");
            WriteBytes(folder, "not a folder");
        }
        const QStringList texts = saving.save(shown(folder));
        QVERIFY(!texts.isEmpty());
        const QString message = shown(QString(expected)
                                          .replace(QStringLiteral("%1"), folder)
                                          .replace(QStringLiteral("%2"), saving.inputs.path()));
        QVERIFY2(texts.first().startsWith(message),
                 qPrintable(texts.first() + "\nwanted: " + message));
    }
};

QTEST_MAIN(SaveMessagesTest)
#include "tst_savemessages.moc"
