#include "BatchFixtures.h"
#include "TgaFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A type 10 image whose run packets cover more pixels than the image has.
QByteArray MalformedTga() {
    QByteArray file(18, '\0');
    file[2] = 10;
    file[12] = 4;
    file[14] = 4;
    file[16] = 24;
    for (int i = 0; i < 20; ++i)
        file += QByteArray::fromHex("ff010203");
    return file;
}

void Copy(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).path());
    QVERIFY2(QFile::copy(from, to), qPrintable(from));
}

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    WriteBytes(path, bytes);
}

// The tree every run below works on. Inputs are named by path relative to the root.
struct Tree {
    QTemporaryDir dir;
    QString root;
    QString scratch;

    Tree() {
        root = dir.filePath(QStringLiteral("in"));
        scratch = dir.filePath(QStringLiteral("scratch"));
        QDir().mkpath(scratch);
        Copy(CorpusFile(QStringLiteral("pillow/200x32_rgb_bl_raw.tga")), at("top.tga"));
        Copy(CorpusFile(QStringLiteral("pillow/200x32_la_tl_raw.tga")), at("a/same.tga"));
        Copy(CorpusFile(QStringLiteral("image-rs/testsuite/ucm8.tga")), at("b/same.tga"));
        Copy(CorpusFile(QStringLiteral("image-rs/testsuite/utc32.tga")), at("a/deep/er/UPPER.TGA"));
        Write(at("a/deep/gen.Tga"), MakeTga(300, 40, 4, 7));
        Copy(CorpusFile(QStringLiteral("pillow/200x32_p_tl_raw.tga")), at(".hidden.tga"));
        Copy(CorpusFile(QStringLiteral("pillow/200x32_p_tl_raw.tga")), at("a/~locked.tga"));
        Copy(CorpusFile(QStringLiteral("pillow/200x32_l_bl_raw.tga")), at("a/notes.txt"));
        Write(at("bad/malformed.tga"), MalformedTga());
        Copy(CorpusFile(QStringLiteral("pillow/cross_scan_line_truncated.tga")),
             at("bad/truncated.tga"));
        Write(at("bad/letter.tga"), "Dear reader, this is not an image.\n");
        Copy(CorpusFile(QStringLiteral("pillow/200x32_rgba_bl_raw.tga")), at("bad/unreadable.tga"));
        OpenToEveryone(dir.path());
        QFile::setPermissions(at("bad/unreadable.tga"), QFileDevice::Permissions());
    }

    QString at(const char* relative) const { return root + QLatin1Char('/') + relative; }
};

// Inputs a folder walk takes, with where their output goes relative to the output folder.
const QList<QPair<const char*, const char*>> kConverted = {
    {"top.tga", "top-reduced.tga"},
    {"a/same.tga", "a/same-reduced.tga"},
    {"b/same.tga", "b/same-reduced.tga"},
    {"a/deep/er/UPPER.TGA", "a/deep/er/UPPER-reduced.TGA"},
    {"a/deep/gen.Tga", "a/deep/gen-reduced.Tga"},
};
const char* const kFailing[] = {"bad/malformed.tga", "bad/truncated.tga", "bad/letter.tga",
                                "bad/unreadable.tga"};

QStringList Lines(const QByteArray& text) {
    QStringList lines = QString::fromLocal8Bit(text).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

QList<QJsonObject> JsonLines(const QByteArray& text) {
    QList<QJsonObject> objects;
    for (const QString& line : Lines(text)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qWarning("not a JSON object: %s", qPrintable(line));
            return {};
        }
        objects.append(document.object());
    }
    return objects;
}

struct Snapshot {
    QStringList files;
    QList<qint64> sizes;
    QList<QDateTime> times;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const QString& root) {
    Snapshot snapshot;
    snapshot.files = FilesBelow(root);
    for (const QString& file : snapshot.files) {
        const QFileInfo info(root + QLatin1Char('/') + file);
        snapshot.sizes.append(info.size());
        snapshot.times.append(info.lastModified());
    }
    return snapshot;
}

// The converter's stderr line without its program prefix, as the batch prints it.
QString ConverterFailureLine(const QString& input, const QString& scratch) {
    QProcess converter;
    converter.start(QStringLiteral(NCONVERT_PATH),
                    {QStringLiteral("-o"), scratch + QStringLiteral("/failing.tga"), input});
    converter.waitForFinished();
    return QString::fromLocal8Bit(converter.readAllStandardError())
        .trimmed()
        .remove(QStringLiteral("nconvert: "));
}

} // namespace

class TestBatchCli : public QObject {
    Q_OBJECT

private slots:
    void tree_outputsAreTheConvertersBytes_data();
    void tree_outputsAreTheConvertersBytes();
    void failures_nameTheFileAndTheConvertersClass();
    void equalOutputNames_secondInputFails();
    void dryRun_writesNothing_data();
    void dryRun_writesNothing();
    void inPlace_replacesSmallerKeepsLarger();
    void inPlace_replacesThroughNamedLinksOnly();
    void interrupt_leavesOnlyWholeFiles_data();
    void interrupt_leavesOnlyWholeFiles();
    void json_rowsAndSummaryParseBack();
    void reformat_writesTheConvertersBytesAndNamesBothFormats();
    void reformat_kindsLimitTheFormats_data();
    void reformat_kindsLimitTheFormats();
    void reformat_alphaMapOnlyWhenNamed_data();
    void reformat_alphaMapOnlyWhenNamed();
    void reformat_dryRunShowsWhatWouldChange();
    void reformat_inPlaceReplacesWithTheNewFormat();
    void usageErrors_exitTwo_data();
    void usageErrors_exitTwo();
    void readme_showsTheHelpWordForWord();
};

void TestBatchCli::tree_outputsAreTheConvertersBytes_data() {
    QTest::addColumn<bool>("intoOutputFolder");
    QTest::newRow("into an output folder") << true;
    QTest::newRow("beside each input") << false;
}

void TestBatchCli::tree_outputsAreTheConvertersBytes() {
    QFETCH(bool, intoOutputFolder);
    Tree tree;
    const QString outputRoot =
        intoOutputFolder ? tree.dir.filePath(QStringLiteral("out")) : tree.root;
    if (intoOutputFolder) {
        QDir().mkpath(outputRoot);
        OpenToEveryone(outputRoot);
    }
    const Snapshot before = Take(tree.root);
    QStringList arguments{QStringLiteral("-j"), QStringLiteral("3")};
    if (intoOutputFolder)
        arguments << QStringLiteral("-o") << outputRoot;
    const ProcessResult run = RunBatch(arguments << tree.root);
    QCOMPARE(run.exitCode, 1);

    QStringList expected;
    for (const auto& [input, output] : kConverted) {
        const QString written = outputRoot + QLatin1Char('/') + output;
        QVERIFY2(QFile::exists(written), output);
        QCOMPARE(ReadBytes(written), ConverterOutput(tree.at(input), tree.scratch));
        expected.append(QString::fromLatin1(output));
    }
    // Nothing else appeared: not for hidden, "~" or other files, not for failures, and
    // no temporary was left.
    QStringList made = Take(outputRoot).files;
    for (const QString& file : before.files)
        if (intoOutputFolder == false)
            made.removeOne(file);
    expected.sort();
    QCOMPARE(made, expected);
    if (intoOutputFolder)
        QCOMPARE(Take(tree.root), before);
}

void TestBatchCli::failures_nameTheFileAndTheConvertersClass() {
    Tree tree;
    const ProcessResult run = RunBatch({QStringLiteral("-q"), tree.root});
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = Lines(run.err);
    QCOMPARE(lines.size(), int(std::size(kFailing)));
    for (const char* input : kFailing) {
        const QString path = tree.at(input);
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
            return l.startsWith(path + QLatin1Char(':'));
        });
        QVERIFY2(line != lines.end(), input);
        if (QString::fromLatin1(input) == QLatin1String("bad/unreadable.tga")) {
            QCOMPARE(*line, path + QStringLiteral(": cannot read: Permission denied"));
            continue;
        }
        QCOMPARE(*line, ConverterFailureLine(path, tree.scratch));
    }
    QVERIFY(run.out.isEmpty());
}

void TestBatchCli::equalOutputNames_secondInputFails() {
    Tree tree;
    const QString out = tree.dir.filePath(QStringLiteral("flat"));
    QDir().mkpath(out);
    OpenToEveryone(out);
    // Both folders hold same.tga at their top: the second folder's lands on the first's.
    const ProcessResult folders = RunBatch({QStringLiteral("-o"), out, tree.at("a"), tree.at("b")});
    QCOMPARE(folders.exitCode, 1);
    QCOMPARE(ReadBytes(out + QStringLiteral("/same-reduced.tga")),
             ConverterOutput(tree.at("a/same.tga"), tree.scratch));
    QVERIFY(folders.err.contains(
        (out + QStringLiteral("/same-reduced.tga: cannot write: file already exists"))
            .toLocal8Bit()));

    // The same for files named one by one, whichever thread would finish first.
    const QString named = tree.dir.filePath(QStringLiteral("named"));
    QDir().mkpath(named);
    OpenToEveryone(named);
    const ProcessResult files =
        RunBatch({QStringLiteral("-j"), QStringLiteral("4"), QStringLiteral("-o"), named,
                  tree.at("b/same.tga"), tree.at("a/same.tga")});
    QCOMPARE(files.exitCode, 1);
    QCOMPARE(ReadBytes(named + QStringLiteral("/same-reduced.tga")),
             ConverterOutput(tree.at("b/same.tga"), tree.scratch));
    QVERIFY(files.err.startsWith(tree.at("a/same.tga").toLocal8Bit() + ": cannot write:"));
}

void TestBatchCli::dryRun_writesNothing_data() {
    QTest::addColumn<QStringList>("options");
    QTest::newRow("beside") << QStringList{};
    QTest::newRow("output folder") << QStringList{QStringLiteral("-o"), QStringLiteral("OUT")};
    QTest::newRow("in place") << QStringList{QStringLiteral("--in-place")};
}

void TestBatchCli::dryRun_writesNothing() {
    QFETCH(QStringList, options);
    Tree tree;
    const QString out = tree.dir.filePath(QStringLiteral("not-made"));
    options.replaceInStrings(QStringLiteral("OUT"), out);
    const Snapshot before = Take(tree.dir.path());
    const ProcessResult run = RunBatch(
        QStringList{QStringLiteral("--dry-run"), QStringLiteral("--json")} << options << tree.root);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(Take(tree.dir.path()), before);
    QVERIFY(!QFileInfo::exists(out));
    // The sizes it reports are those the converter's outputs have.
    int reported = 0;
    for (const QJsonObject& row : JsonLines(run.out)) {
        if (row[QStringLiteral("type")] != QStringLiteral("file") ||
            row[QStringLiteral("status")] == QStringLiteral("failed"))
            continue;
        const QByteArray converted =
            ConverterOutput(row[QStringLiteral("input")].toString(), tree.scratch);
        const qint64 expected =
            options.contains(QStringLiteral("--in-place")) &&
                    converted.size() >= row[QStringLiteral("size_before")].toInteger()
                ? row[QStringLiteral("size_before")].toInteger()
                : converted.size();
        QCOMPARE(row[QStringLiteral("size_after")].toInteger(), expected);
        ++reported;
    }
    QCOMPARE(reported, int(kConverted.size()));
}

void TestBatchCli::inPlace_replacesSmallerKeepsLarger() {
    QTemporaryDir dir;
    QTemporaryDir scratch;
    const QString shrinks = dir.filePath(QStringLiteral("runs.tga"));
    const QString grows = dir.filePath(QStringLiteral("noise.tga"));
    WriteBytes(shrinks, MakeTga(257, 33, 3, 11));
    WriteBytes(grows, NoiseTga(64, 64, 5));
    const QByteArray expected = ConverterOutput(shrinks, scratch.path());
    const QByteArray noise = ReadBytes(grows);
    const QDateTime past = QDateTime::fromSecsSinceEpoch(1'500'000'000);
    for (const QString& file : {shrinks, grows}) {
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
        QFile handle(file);
        QVERIFY(handle.open(QIODevice::ReadWrite));
        QVERIFY(handle.setFileTime(past, QFileDevice::FileModificationTime));
        GiveToRunner(file);
    }
    OpenToEveryone(dir.path());

    const ProcessResult run =
        RunBatch({QStringLiteral("--in-place"), QStringLiteral("--json"), dir.path()});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(ReadBytes(shrinks), expected);
    QCOMPARE(ReadBytes(grows), noise);
    for (const QString& file : {shrinks, grows}) {
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(QFileInfo(file).lastModified(), past);
    }
    QStringList statuses;
    for (const QJsonObject& row : JsonLines(run.out))
        if (row[QStringLiteral("type")] == QStringLiteral("file"))
            statuses.append(QFileInfo(row[QStringLiteral("input")].toString()).fileName() +
                            QLatin1Char('=') + row[QStringLiteral("status")].toString());
    statuses.sort();
    QCOMPARE(statuses,
             (QStringList{QStringLiteral("noise.tga=kept"), QStringLiteral("runs.tga=reduced")}));
    QCOMPARE(FilesBelow(dir.path()),
             (QStringList{QStringLiteral("noise.tga"), QStringLiteral("runs.tga")}));
}

void TestBatchCli::inPlace_replacesThroughNamedLinksOnly() {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    QTemporaryDir scratch;
    // A file outside the folder the user names, writable by the run, reached by a link
    // inside it.
    const QString target = elsewhere.filePath(QStringLiteral("shared.tga"));
    WriteBytes(target, MakeTga(257, 33, 3, 11));
    GiveToRunner(target);
    OpenToEveryone(elsewhere.path());
    const QByteArray original = ReadBytes(target);
    const QByteArray expected = ConverterOutput(target, scratch.path());
    const QString link = dir.filePath(QStringLiteral("link.tga"));
    QVERIFY(QFile::link(target, link));
    OpenToEveryone(dir.path());

    const ProcessResult walked = RunBatch({QStringLiteral("--in-place"), dir.path()});
    QCOMPARE(walked.exitCode, 1);
    QCOMPARE(ReadBytes(target), original);
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY2(QString::fromLocal8Bit(walked.err).contains(QStringLiteral("not replaced in place")),
             walked.err.constData());

    const ProcessResult named = RunBatch({QStringLiteral("--in-place"), link});
    QCOMPARE(named.exitCode, 0);
    QCOMPARE(ReadBytes(target), expected);
    QVERIFY(QFileInfo(link).isSymLink()); // replaced through the link, which stays one
}

void TestBatchCli::interrupt_leavesOnlyWholeFiles_data() {
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("signal");
    QTest::newRow("output folder, Ctrl-C") << false << SIGINT;
    QTest::newRow("in place, Ctrl-C") << true << SIGINT;
    QTest::newRow("output folder, SIGTERM") << false << SIGTERM;
    QTest::newRow("in place, SIGTERM") << true << SIGTERM;
}

void TestBatchCli::interrupt_leavesOnlyWholeFiles() {
    QFETCH(bool, inPlace);
    QFETCH(int, signal);
    QTemporaryDir dir;
    QTemporaryDir scratch;
    const QString in = dir.filePath(QStringLiteral("in"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(in);
    constexpr int kFiles = 40;
    QList<QByteArray> originals;
    for (int i = 0; i < kFiles; ++i) {
        originals.append(MakeTga(1024, 768, 4, static_cast<unsigned>(i)));
        WriteBytes(in + QStringLiteral("/f%1.tga").arg(i, 2, 10, QLatin1Char('0')),
                   originals.last());
    }
    for (const QString& file : FilesBelow(in))
        GiveToRunner(in + QLatin1Char('/') + file);
    OpenToEveryone(dir.path());
    const QString json = dir.filePath(QStringLiteral("rows.json"));
    const QStringList mode = inPlace ? QStringList{QStringLiteral("--in-place")}
                                     : QStringList{QStringLiteral("-o"), out};
    const qint64 pid =
        StartBatch(QStringList{QStringLiteral("-j"), QStringLiteral("2"), QStringLiteral("--json")}
                       << mode << in,
                   json);
    QVERIFY(pid > 0);
    // Interrupt once the first file is through and the others are not.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(json).size() > 0, 60000);
    QVERIFY(::kill(static_cast<pid_t>(pid), signal) == 0);
    int status = 0;
    QVERIFY(::waitpid(static_cast<pid_t>(pid), &status, 0) == pid);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 130);

    const QList<QJsonObject> rows = JsonLines(ReadBytes(json));
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.last()[QStringLiteral("type")].toString(), QStringLiteral("summary"));
    QVERIFY(rows.last()[QStringLiteral("interrupted")].toBool());
    QVERIFY(rows.size() - 1 < kFiles);

    // Every name holds a whole file: an input as it was or reduced, an output complete.
    const QStringList present = FilesBelow(dir.path());
    int reduced = 0;
    for (const QString& file : present) {
        const QString path = dir.filePath(file);
        if (file == QLatin1String("rows.json"))
            continue;
        const bool isOutput = file.startsWith(QLatin1String("out/"));
        const int index = QFileInfo(file).fileName().mid(1, 2).toInt();
        QVERIFY2(file.endsWith(QLatin1String(".tga")), qPrintable(file));
        const QByteArray bytes = ReadBytes(path);
        if (isOutput || bytes != originals[index]) {
            const QString original = scratch.filePath(QStringLiteral("original.tga"));
            QFile::remove(original);
            WriteBytes(original, originals[index]);
            QCOMPARE(bytes, ConverterOutput(original, scratch.path()));
            ++reduced;
        }
    }
    QVERIFY(reduced >= 1);
    QVERIFY(reduced < kFiles);
    QCOMPARE(present.size(), (inPlace ? kFiles : kFiles + reduced) + 1);
}

void TestBatchCli::json_rowsAndSummaryParseBack() {
    Tree tree;
    const QString out = tree.dir.filePath(QStringLiteral("out"));
    const ProcessResult run =
        RunBatch({QStringLiteral("--json"), QStringLiteral("-o"), out, tree.root});
    QCOMPARE(run.exitCode, 1);
    const QList<QJsonObject> objects = JsonLines(run.out);
    QCOMPARE(objects.size(), int(kConverted.size() + std::size(kFailing) + 1));
    qint64 before = 0;
    qint64 after = 0;
    int failed = 0;
    for (const QJsonObject& row : objects.mid(0, objects.size() - 1)) {
        QCOMPARE(row[QStringLiteral("type")].toString(), QStringLiteral("file"));
        if (row[QStringLiteral("status")] == QStringLiteral("failed")) {
            ++failed;
            QVERIFY(!row[QStringLiteral("class")].toString().isEmpty());
            QVERIFY(!row[QStringLiteral("reason")].toString().isEmpty());
            QVERIFY(!QFileInfo::exists(row[QStringLiteral("output")].toString()));
            continue;
        }
        const QString output = row[QStringLiteral("output")].toString();
        QCOMPARE(row[QStringLiteral("size_after")].toInteger(), QFileInfo(output).size());
        QCOMPARE(row[QStringLiteral("size_before")].toInteger(),
                 QFileInfo(row[QStringLiteral("input")].toString()).size());
        before += row[QStringLiteral("size_before")].toInteger();
        after += row[QStringLiteral("size_after")].toInteger();
    }
    const QJsonObject summary = objects.last();
    QCOMPARE(summary[QStringLiteral("type")].toString(), QStringLiteral("summary"));
    QCOMPARE(summary[QStringLiteral("failed")].toInteger(), failed);
    QCOMPARE(summary[QStringLiteral("files")].toInteger(), objects.size() - 1);
    QCOMPARE(summary[QStringLiteral("reduced")].toInteger() +
                 summary[QStringLiteral("not_smaller")].toInteger(),
             qint64(kConverted.size()));
    QCOMPARE(summary[QStringLiteral("bytes_before")].toInteger(), before);
    QCOMPARE(summary[QStringLiteral("bytes_after")].toInteger(), after);
    QCOMPARE(summary[QStringLiteral("interrupted")].toBool(), false);
}

// Every output is the converter's --reformat output; each row names both formats and the
// summary counts the files whose format changed. A run without the option names none.
void TestBatchCli::reformat_writesTheConvertersBytesAndNamesBothFormats() {
    Tree tree;
    // Two grays stored as 24-bit colour: the one file of the tree whose format changes.
    Copy(CorpusFile(QStringLiteral("image-rs/encoding/black_white.tga")), tree.at("c/bw.tga"));
    OpenToEveryone(tree.root);
    const QString out = tree.dir.filePath(QStringLiteral("out"));
    const ProcessResult run = RunBatch({QStringLiteral("--reformat"), QStringLiteral("--json"),
                                        QStringLiteral("-o"), out, tree.root});
    QCOMPARE(run.exitCode, 1);
    const QList<QJsonObject> objects = JsonLines(run.out);
    QVERIFY(!objects.isEmpty());
    int changed = 0;
    int converted = 0;
    for (const QJsonObject& row : objects.mid(0, objects.size() - 1)) {
        if (row[QStringLiteral("status")] == QStringLiteral("failed"))
            continue;
        const QString input = row[QStringLiteral("input")].toString();
        QCOMPARE(ReadBytes(row[QStringLiteral("output")].toString()),
                 ConverterOutput(input, tree.scratch, {QStringLiteral("--reformat")}));
        const QString before = row[QStringLiteral("format_before")].toString();
        const QString after = row[QStringLiteral("format_after")].toString();
        QVERIFY2(!before.isEmpty() && !after.isEmpty(), qPrintable(input));
        const QByteArray kept = ConverterOutput(input, tree.scratch);
        const QByteArray reformatted = ReadBytes(row[QStringLiteral("output")].toString());
        // The header's image type or depth tells a changed format from a kept one.
        const bool differs = kept[2] != reformatted[2] || kept[16] != reformatted[16];
        QCOMPARE(before != after, differs);
        changed += differs ? 1 : 0;
        ++converted;
    }
    QCOMPARE(converted, int(kConverted.size()) + 1);
    QCOMPARE(changed, 1);
    QCOMPARE(objects.last()[QStringLiteral("format_changed")].toInteger(), changed);

    const ProcessResult plain = RunBatch({QStringLiteral("--json"), QStringLiteral("--dry-run"),
                                          QStringLiteral("-o"), out, tree.root});
    for (const QJsonObject& row : JsonLines(plain.out)) {
        QVERIFY(!row.contains(QStringLiteral("format_before")));
        QVERIFY(!row.contains(QStringLiteral("format_changed")));
    }
}

void TestBatchCli::reformat_kindsLimitTheFormats_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("after");
    // A 24-bit file of two grays: gray is smallest, a map next; it has no alpha to lose.
    QTest::newRow("every kind") << QStringLiteral("--reformat")
                                << QStringLiteral("grayscale 8-bit");
    QTest::newRow("palette") << QStringLiteral("--reformat=palette")
                             << QStringLiteral("colour-mapped 8-bit, 24-bit map");
    QTest::newRow("alpha") << QStringLiteral("--reformat=alpha")
                           << QStringLiteral("true-colour 24-bit");
    QTest::newRow("alpha and palette") << QStringLiteral("--reformat=alpha,palette")
                                       << QStringLiteral("colour-mapped 8-bit, 24-bit map");
}

void TestBatchCli::reformat_kindsLimitTheFormats() {
    QFETCH(QString, option);
    QFETCH(QString, after);
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("bw.tga"));
    Copy(CorpusFile(QStringLiteral("image-rs/encoding/black_white.tga")), input);
    OpenToEveryone(dir.path());
    const ProcessResult run = RunBatch({option, QStringLiteral("--json"), input});
    QCOMPARE(run.exitCode, 0);
    const QList<QJsonObject> objects = JsonLines(run.out);
    QCOMPARE(objects.size(), 2);
    QCOMPARE(objects[0][QStringLiteral("format_before")].toString(),
             QStringLiteral("true-colour 24-bit"));
    QCOMPARE(objects[0][QStringLiteral("format_after")].toString(), after);
}

void TestBatchCli::reformat_alphaMapOnlyWhenNamed_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("after");
    // Three translucent colours in 32-bit pixels: only a 32-bit map holds them in less.
    QTest::newRow("default kinds")
        << QStringLiteral("--reformat") << QStringLiteral("true-colour 32-bit");
    QTest::newRow("palette-alpha named")
        << QStringLiteral("--reformat=alpha,gray,palette,palette-alpha")
        << QStringLiteral("colour-mapped 8-bit, 32-bit map");
}

// The kinds reach the converter as they are named: the output is nconvert's with the same
// option, byte for byte.
void TestBatchCli::reformat_alphaMapOnlyWhenNamed() {
    QFETCH(QString, option);
    QFETCH(QString, after);
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("glass.tga"));
    const QString scratch = dir.filePath(QStringLiteral("scratch"));
    QDir().mkpath(scratch);
    static const char colours[3][4] = {
        {0x10, 0x20, 0x30, 0x40}, {0x01, 0x02, 0x03, char(0xff)}, {char(0xc8), 0x64, 0x32, 0}};
    QByteArray pixels;
    for (int i = 0; i < 40 * 4; ++i)
        pixels.append(colours[i % 3], 4);
    TgaLayout layout;
    layout.bitsPerPixel = 32;
    layout.descriptor = 8;
    WriteBytes(input, EncodeTga(layout, 40, 4, pixels));
    const QByteArray expected = ConverterOutput(input, scratch, {option});
    QVERIFY(!expected.isEmpty());
    OpenToEveryone(dir.path());
    const QString out = dir.filePath(QStringLiteral("out"));
    const ProcessResult run =
        RunBatch({option, QStringLiteral("--json"), QStringLiteral("-o"), out, input});
    QCOMPARE(run.exitCode, 0);
    const QList<QJsonObject> objects = JsonLines(run.out);
    QCOMPARE(objects.size(), 2);
    QCOMPARE(objects[0][QStringLiteral("format_before")].toString(),
             QStringLiteral("true-colour 32-bit"));
    QCOMPARE(objects[0][QStringLiteral("format_after")].toString(), after);
    QCOMPARE(ReadBytes(objects[0][QStringLiteral("output")].toString()), expected);
}

void TestBatchCli::reformat_dryRunShowsWhatWouldChange() {
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("bw.tga"));
    Copy(CorpusFile(QStringLiteral("image-rs/encoding/black_white.tga")), input);
    Copy(CorpusFile(QStringLiteral("pillow/200x32_rgb_bl_raw.tga")),
         dir.filePath(QStringLiteral("rgb.tga")));
    OpenToEveryone(dir.path());
    const Snapshot before = Take(dir.path());
    const ProcessResult run =
        RunBatch({QStringLiteral("--reformat"), QStringLiteral("--dry-run"), dir.path()});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Take(dir.path()), before);
    const QStringList lines = Lines(run.out);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], input + QStringLiteral(": true-colour 24-bit -> grayscale 8-bit"));
    QVERIFY2(lines[1].contains(QStringLiteral(", 1 would change format, ")), qPrintable(lines[1]));
}

void TestBatchCli::reformat_inPlaceReplacesWithTheNewFormat() {
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("bw.tga"));
    const QString scratch = dir.filePath(QStringLiteral("scratch"));
    QDir().mkpath(scratch);
    Copy(CorpusFile(QStringLiteral("image-rs/encoding/black_white.tga")), input);
    const QByteArray expected = ConverterOutput(input, scratch, {QStringLiteral("--reformat")});
    QVERIFY(!expected.isEmpty());
    OpenToEveryone(dir.path());
    const ProcessResult run =
        RunBatch({QStringLiteral("--reformat"), QStringLiteral("--in-place"), input});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(ReadBytes(input), expected);
    QCOMPARE(int(ReadBytes(input)[2]), 11);
}

void TestBatchCli::usageErrors_exitTwo_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no path") << QStringList{};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--fast"), QStringLiteral(".")};
    QTest::newRow("jobs zero") << QStringList{QStringLiteral("-j"), QStringLiteral("0"),
                                              QStringLiteral(".")};
    QTest::newRow("jobs not a number")
        << QStringList{QStringLiteral("-j"), QStringLiteral("many"), QStringLiteral(".")};
    QTest::newRow("in place into a folder")
        << QStringList{QStringLiteral("--in-place"), QStringLiteral("-o"), QStringLiteral("x"),
                       QStringLiteral(".")};
    QTest::newRow("empty extension")
        << QStringList{QStringLiteral("-e"), QString(), QStringLiteral(".")};
    QTest::newRow("output folder is a file")
        << QStringList{QStringLiteral("-o"), QStringLiteral("taken"), QStringLiteral(".")};
    QTest::newRow("reformat to an unknown kind")
        << QStringList{QStringLiteral("--reformat=bogus"), QStringLiteral(".")};
    QTest::newRow("reformat to one unknown kind among known ones")
        << QStringList{QStringLiteral("--reformat=gray,blue"), QStringLiteral(".")};
    QTest::newRow("reformat to no kind")
        << QStringList{QStringLiteral("--reformat="), QStringLiteral(".")};
    QTest::newRow("reformat with an empty kind")
        << QStringList{QStringLiteral("--reformat=gray,"), QStringLiteral(".")};
}

void TestBatchCli::usageErrors_exitTwo() {
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    WriteBytes(dir.filePath(QStringLiteral("taken")), "a file, not a folder");
    const Snapshot before = Take(dir.path());
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(BATCH_PATH), arguments);
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardError().startsWith("tarnwick-batch: "));
    QCOMPARE(Take(dir.path()), before);
}

void TestBatchCli::readme_showsTheHelpWordForWord() {
    QProcess process;
    process.start(QStringLiteral(BATCH_PATH), {QStringLiteral("--help")});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
    QString indented;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n'))
        indented += line.isEmpty() ? QStringLiteral("\n") : QStringLiteral("    ") + line + '\n';
    const QString readme = QString::fromUtf8(ReadBytes(QStringLiteral(README_PATH)));
    QVERIFY(readme.contains(QStringLiteral("## Command line")));
    QVERIFY2(readme.contains(indented.trimmed()), qPrintable(indented));
}

QTEST_GUILESS_MAIN(TestBatchCli)
#include "tst_batchcli.moc"
