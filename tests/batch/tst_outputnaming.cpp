/*
 * Checks how OutputNaming turns a sequence of found inputs into output paths or failure reasons.
 * Each row builds one OutputNaming from a mode and an output folder, then feeds it the row's
 * inputs in order through jobFor. Outputs flattens each result to the job's output path, or to
 * "failed: " and the row's reason. Because one naming object sees every input of a row, later
 * inputs are judged against the names given to earlier ones, and that is how clashes and repeats
 * are caught.
 */
#include "batch/OutputNaming.h"

#include <QTest>

using namespace tarnwick::batch;

// Registered so that ReduceMode can serve as a QTest column type and be fetched.
Q_DECLARE_METATYPE(ReduceMode)

namespace {

// An input named on the command line: no relative folder, and the third field true.
FoundInput Named(const char* path) {
    return FoundInput{QByteArray(path), QByteArray(), true};
}

// An input found by walking a folder; relativeFolder is its folder below the walk's root, ending
// in a slash or empty at the root.
FoundInput Walked(const char* path, const char* relativeFolder) {
    return FoundInput{QByteArray(path), QByteArray(relativeFolder), false};
}

// The output for each input in turn, or "failed: REASON".
QStringList Outputs(OutputNaming& naming, const QList<FoundInput>& inputs) {
    QStringList outputs;
    for (const FoundInput& input : inputs) {
        const auto job = naming.jobFor(input);
        // jobFor yields either a ReduceJob to run or a BatchRow holding why the input is skipped.
        if (const auto* ready = std::get_if<ReduceJob>(&job))
            outputs.append(QString::fromUtf8(ready->output));
        else
            outputs.append(QStringLiteral("failed: ") + std::get<BatchRow>(job).reason);
    }
    return outputs;
}

} // namespace

class TestOutputNaming : public QObject {
    Q_OBJECT

private slots:
    void outputs_data() {
        QTest::addColumn<ReduceMode>("mode");
        QTest::addColumn<QString>("outputFolder");
        QTest::addColumn<QList<FoundInput>>("inputs");
        QTest::addColumn<QStringList>("expected");

        // -reduced goes before the last dot only, so scan.2021.tga keeps its inner dot and a.TGA
        // keeps its upper-case extension.
        QTest::newRow("beside, extension case kept")
            << ReduceMode::NewFile << QString()
            << QList<FoundInput>{Named("/in/a.TGA"), Walked("/in/sub/scan.2021.tga", "sub/")}
            << QStringList{"/in/a-reduced.TGA", "/in/sub/scan.2021-reduced.tga"};
        // With an output folder, a walked file lands under its relative folder (a/b/ gives
        // /out/a/b/), while a named file goes straight into the folder.
        QTest::newRow("output folder: a walked tree is recreated, named files go flat")
            << ReduceMode::NewFile << QStringLiteral("/out/")
            << QList<FoundInput>{Walked("/in/x.tga", ""), Walked("/in/a/b/x.tga", "a/b/"),
                                 Named("/elsewhere/y.tga")}
            << QStringList{"/out/x-reduced.tga", "/out/a/b/x-reduced.tga", "/out/y-reduced.tga"};
        // The root's slash is not doubled: / joined with x-reduced.tga gives /x-reduced.tga.
        QTest::newRow("the root as output folder")
            << ReduceMode::NewFile << QStringLiteral("/") << QList<FoundInput>{Named("/in/x.tga")}
            << QStringList{"/x-reduced.tga"};
        // All three named files go flat to /out/x-reduced.tga, with a slash supplied after /out,
        // so only the first keeps it and each later one fails on the output name.
        QTest::newRow("two named files meeting at one output: the second fails")
            << ReduceMode::NewFile << QStringLiteral("/out")
            << QList<FoundInput>{Named("/a/x.tga"), Named("/b/x.tga"), Named("/a/./x.tga")}
            << QStringList{"/out/x-reduced.tga", "failed: same output name as an earlier input",
                           "failed: same output name as an earlier input"};
        // Without a dot there is nowhere to put -reduced, so the input fails rather than getting a
        // name.
        QTest::newRow("a name without a dot has no extension to keep")
            << ReduceMode::NewFile << QString() << QList<FoundInput>{Walked("/in/README", "")}
            << QStringList{"failed: the name has no extension to keep after -reduced"};
        // The output path is built from the relative folder given with each input, not from the
        // input path; any relative folder with .. fails instead of reaching above /out.
        QTest::newRow("listed paths keep their folders, but cannot climb out")
            << ReduceMode::NewFile << QStringLiteral("/out")
            << QList<FoundInput>{Walked("./a/x.tga", "a/"), Walked("/abs/y.tga", "abs/"),
                                 Walked("../up/z.tga", "../up/"),
                                 Walked("a/../../w.tga", "a/../../")}
            << QStringList{
                   "/out/a/x-reduced.tga", "/out/abs/y-reduced.tga",
                   "failed: a listed path with \"..\" has no place below the output folder",
                   "failed: a listed path with \"..\" has no place below the output folder"};
        // In place, the output is the input path itself, so a name with no extension is accepted,
        // but the second /in/x.tga fails as a repeat.
        QTest::newRow("in place: the input itself, once")
            << ReduceMode::InPlace << QString()
            << QList<FoundInput>{Walked("/in/noext", ""), Named("/in/x.tga"), Named("/in/x.tga")}
            << QStringList{"/in/noext", "/in/x.tga", "failed: named twice"};
    }

    void outputs() {
        QFETCH(ReduceMode, mode);
        QFETCH(QString, outputFolder);
        QFETCH(QList<FoundInput>, inputs);
        QFETCH(QStringList, expected);
        OutputNaming naming(mode, outputFolder.toUtf8(), false);
        QCOMPARE(Outputs(naming, inputs), expected);
    }
};

QTEST_GUILESS_MAIN(TestOutputNaming)
#include "tst_outputnaming.moc"
