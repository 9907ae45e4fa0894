/*
 * Runs the batch program as a separate process on temporary trees of TGA files and judges each run
 * by its exit code, its standard error lines, its JSON rows and the bytes it leaves on disk. Every
 * written output is compared with what ConverterOutput gives for the same input. The shared Tree
 * fixture, with the kConverted and kFailing tables, fixes which inputs must convert, which must be
 * skipped and which must fail. Snapshot and Take prove that a run left a folder unchanged, and
 * Lines, JsonLines and RowsOf turn the run's output into comparable lists. Tests about signals,
 * terminals and limits start the program themselves, through fork, a pseudo-terminal, a shell exec
 * or a child-process modifier.
 */
#include "BatchFixtures.h"
#include "GoneProcess.h"
#include "SmallFileSystem.h"
#include "TgaFiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A type 10 image whose run packets cover more pixels than the image has.
QByteArray MalformedTga() {
    // Fills the header by the TGA layout: byte 2 is the image type (10, run-length true-colour),
    // bytes 12 and 14 are the low bytes of width and height, and byte 16 is the pixel depth. That
    // gives a 4 by 4 image at 24 bits, 16 pixels in all.
    QByteArray file(18, '\0');
    file[2] = 10;
    file[12] = 4;
    file[14] = 4;
    file[16] = 24;
    // Each packet's first byte, 0xff, has the run flag set and a count field of 127, so it repeats
    // the following three-byte pixel 128 times. Twenty packets claim 2560 pixels against the 16
    // the header allows.
    for (int i = 0; i < 20; ++i)
        file += QByteArray::fromHex("ff010203");
    return file;
}

// Makes the destination's folders first, because QFile::copy needs the target folder to exist. A
// failed copy fails the test with the source path, but QVERIFY2 returns only from this helper, so
// the caller keeps going.
void Copy(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).path());
    QVERIFY2(QFile::copy(from, to), qPrintable(from));
}

// Like Copy, it makes the parent folders before writing, so fixtures can name a file deep in a
// tree that does not exist yet.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    WriteBytes(path, bytes);
}

// The tree every run below works on. Inputs are named by path relative to the root.
struct Tree {
    // Owns everything the fixture makes. Removing it when the Tree goes out of scope gives each
    // test fresh files.
    QTemporaryDir dir;
    QString root;
    QString scratch;

    // Lays out the five inputs listed in kConverted, three that a walk must leave out (a hidden
    // name, a name starting with '~', and a .txt file holding TGA bytes), and the four of
    // kFailing. The two same.tga files in a and b give equal output names when folders are
    // flattened.
    Tree() {
        root = dir.filePath(QStringLiteral("in"));
        // Passed to ConverterOutput and ConverterFailureLine for their own outputs. It lies
        // outside root, so no walk over root ever sees those files.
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
        // Taking every permission from this file is the last step, after the tree is opened to
        // everyone. The run then cannot open it, and failures_nameTheFileAndTheConvertersClass
        // expects 'Permission denied' for it.
        QFile::setPermissions(at("bad/unreadable.tga"), QFileDevice::Permissions());
    }

    // Joins with a plain '/' and does no cleaning, so the result matches the paths the batch
    // prints. For example, at("a/same.tga") gives <temporary>/in/a/same.tga.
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
// These fail in every run over the tree while the walk still finishes the rest. That is why runs
// over Tree expect exit code 1 and count kConverted.size() + 4 file rows.
const char* const kFailing[] = {"bad/malformed.tga", "bad/truncated.tga", "bad/letter.tga",
                                "bad/unreadable.tga"};

// Decodes with the local 8-bit codec and drops the empty pieces, so a trailing newline or a blank
// line adds no entry. "a\n\nb\n" gives two lines.
QStringList Lines(const QByteArray& text) {
    QStringList lines = QString::fromLocal8Bit(text).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

// Expects one JSON object per non-empty line.
QList<QJsonObject> JsonLines(const QByteArray& text) {
    QList<QJsonObject> objects;
    for (const QString& line : Lines(text)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        // A single bad line empties the whole result after a warning. The callers' size checks
        // then fail, rather than counting a partial list.
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qWarning("not a JSON object: %s", qPrintable(line));
            return {};
        }
        objects.append(document.object());
    }
    return objects;
}

// Three parallel lists: sizes[i] and times[i] belong to files[i].
struct Snapshot {
    QStringList files;
    QList<qint64> sizes;
    QList<QDateTime> times;
    // The defaulted == compares all three lists in order. An added or removed file, a changed size
    // or a touched modification time each make two snapshots differ.
    bool operator==(const Snapshot&) const = default;
};

// Follows FilesBelow's order for all three lists. Two snapshots of an untouched folder compare
// equal only if that order is the same each time.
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
    // Runs the converter straight on one input, with its output put in the scratch folder. Only
    // its standard error is kept.
    QProcess converter;
    converter.start(QStringLiteral(NCONVERT_PATH),
                    {QStringLiteral("-o"), scratch + QStringLiteral("/failing.tga"), input});
    converter.waitForFinished();
    // Trimming drops the trailing newline, and every "nconvert: " in the text is removed, not only
    // a leading one. The result is compared with a whole line of the batch, which starts with the
    // input's path.
    return QString::fromLocal8Bit(converter.readAllStandardError())
        .trimmed()
        .remove(QStringLiteral("nconvert: "));
}

// Returns standard output even when the command fails; a non-zero exit only warns. A missing
// setfacl or setfattr therefore shows up as a later comparison failing.
QByteArray Shell(const QString& command) {
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    shell.waitForFinished();
    if (shell.exitCode() != 0)
        qWarning("%s: %s", qPrintable(command), shell.readAllStandardError().constData());
    return shell.readAllStandardOutput();
}

} // namespace

// Each private slot is a QtTest test. A slot ending in _data fills the rows that its namesake runs
// once each and reads with QFETCH. Every test makes its own temporary folders, so no test depends
// on another's order.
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
    void inPlace_keepsAclsAndAttributes_data();
    void inPlace_keepsAclsAndAttributes();
    void walk_neverWritesThroughLinks_data();
    void walk_neverWritesThroughLinks();
    void walk_entersEachRealFolderOnce();
    void walk_reportsWhatItCannotTake();
    void outputFolder_overlappingTheInput_data();
    void outputFolder_overlappingTheInput();
    void secondRunBeside_takesNoResultAsInput();
    void kill_nextRunRemovesOnlyOurLeftovers();
    void shards_unionIsTheWholeRun_data();
    void shards_unionIsTheWholeRun();
    void filesFrom_takesListedPaths_data();
    void filesFrom_takesListedPaths();
    void walk_hiddenNamesLeftOut();
    void outputFolder_onAReadOnlyMount_saysWhy();
    void progress_fitsTheTerminal_data();
    void progress_fitsTheTerminal();
    void resources_limited_data();
    void resources_limited();
    void stop_notHeldUpByAFullPipe_data();
    void stop_notHeldUpByAFullPipe();
    void names_areBytesAndShownEscaped();
    void standardStreams_closedOrFailing_data();
    void standardStreams_closedOrFailing();
    void outputFolder_inputChangedWhileRead();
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

// Runs three jobs over the whole Tree and checks that each kConverted output holds exactly
// ConverterOutput's bytes for its input. The exit code 1 comes from the four kFailing inputs.
void TestBatchCli::tree_outputsAreTheConvertersBytes() {
    QFETCH(bool, intoOutputFolder);
    Tree tree;
    // Beside each input means the outputs land in the input tree itself, so root is both read and
    // written.
    const QString outputRoot =
        intoOutputFolder ? tree.dir.filePath(QStringLiteral("out")) : tree.root;
    if (intoOutputFolder) {
        QDir().mkpath(outputRoot);
        OpenToEveryone(outputRoot);
    }
    // In the beside case these files are taken away from what exists after the run, which leaves
    // only what the run made.
    const Snapshot before = Take(tree.root);
    QStringList arguments{QStringLiteral("-j"), QStringLiteral("3")};
    if (intoOutputFolder)
        arguments << QStringLiteral("-o") << outputRoot;
    const ProcessResult run = RunBatchProgram(arguments << tree.root);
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
    // Only in the beside case do inputs share the folder with outputs. removeOne drops one entry
    // per file that was there before (top.tga, for example), leaving top-reduced.tga and the other
    // four outputs.
    for (const QString& file : before.files)
        if (intoOutputFolder == false)
            made.removeOne(file);
    // kConverted is not listed in sorted order, so it is sorted to match the order Take gives.
    expected.sort();
    QCOMPARE(made, expected);
    // With an output folder, the input tree must be untouched, down to sizes and times.
    if (intoOutputFolder)
        QCOMPARE(Take(tree.root), before);
}

// Under -q, standard output stays empty and standard error holds exactly one line per failing
// input, four here.
void TestBatchCli::failures_nameTheFileAndTheConvertersClass() {
    Tree tree;
    const ProcessResult run = RunBatchProgram({QStringLiteral("-q"), tree.root});
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = Lines(run.err);
    QCOMPARE(lines.size(), int(std::size(kFailing)));
    for (const char* input : kFailing) {
        const QString path = tree.at(input);
        // Finds each line by its path followed by ':', so the order in which threads report does
        // not matter.
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
            return l.startsWith(path + QLatin1Char(':'));
        });
        QVERIFY2(line != lines.end(), input);
        // This input has a fixed message of the batch's own. The other three must match the
        // converter's own message for the same file.
        if (QString::fromLatin1(input) == QLatin1String("bad/unreadable.tga")) {
            QCOMPARE(*line, path + QStringLiteral(": cannot read: Permission denied"));
            continue;
        }
        QCOMPARE(*line, ConverterFailureLine(path, tree.scratch));
    }
    QVERIFY(run.out.isEmpty());
}

// When two inputs map to one output name, the first keeps the name. The second fails with 'file
// already exists' and exit code 1 rather than overwriting it.
void TestBatchCli::equalOutputNames_secondInputFails() {
    Tree tree;
    const QString out = tree.dir.filePath(QStringLiteral("flat"));
    QDir().mkpath(out);
    OpenToEveryone(out);
    // Both folders hold same.tga at their top: the second folder's lands on the first's.
    const ProcessResult folders =
        RunBatchProgram({QStringLiteral("-o"), out, tree.at("a"), tree.at("b")});
    QCOMPARE(folders.exitCode, 1);
    // a is named before b, so a's same.tga is the one whose bytes must win.
    QCOMPARE(ReadBytes(out + QStringLiteral("/same-reduced.tga")),
             ConverterOutput(tree.at("a/same.tga"), tree.scratch));
    QVERIFY(folders.err.contains(
        (out + QStringLiteral("/same-reduced.tga: cannot write: file already exists"))
            .toLocal8Bit()));

    // The same for files named one by one, whichever thread would finish first.
    const QString named = tree.dir.filePath(QStringLiteral("named"));
    QDir().mkpath(named);
    OpenToEveryone(named);
    // Here b's file is named first and four jobs run. b's bytes must win even if a's thread would
    // finish first, and the failure for a is the first thing on standard error.
    const ProcessResult files =
        RunBatchProgram({QStringLiteral("-j"), QStringLiteral("4"), QStringLiteral("-o"), named,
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

// A dry run must change nothing in any of the three modes, yet still report the sizes real outputs
// would have.
void TestBatchCli::dryRun_writesNothing() {
    QFETCH(QStringList, options);
    Tree tree;
    const QString out = tree.dir.filePath(QStringLiteral("not-made"));
    options.replaceInStrings(QStringLiteral("OUT"), out);
    // The snapshot covers the whole temporary folder, not only the input root, so a file written
    // anywhere below it is caught.
    const Snapshot before = Take(tree.dir.path());
    const ProcessResult run = RunBatchProgram(
        QStringList{QStringLiteral("--dry-run"), QStringLiteral("--json")} << options << tree.root);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(Take(tree.dir.path()), before);
    // The folder named by -o must not even be created.
    QVERIFY(!QFileInfo::exists(out));
    // The sizes it reports are those the converter's outputs have.
    int reported = 0;
    // Summary rows and failed rows carry no size to check.
    for (const QJsonObject& row : JsonLines(run.out)) {
        if (row[QStringLiteral("type")] != QStringLiteral("file") ||
            row[QStringLiteral("status")] == QStringLiteral("failed"))
            continue;
        const QByteArray converted =
            ConverterOutput(row[QStringLiteral("input")].toString(), tree.scratch);
        // In place, an output that is not smaller is not used, so the row reports the input's own
        // size. For a 1000-byte input that converts to 1200 bytes, size_after is 1000; if it
        // converts to 800 bytes, size_after is 800.
        const qint64 expected =
            options.contains(QStringLiteral("--in-place")) &&
                    converted.size() >= row[QStringLiteral("size_before")].toInteger()
                ? row[QStringLiteral("size_before")].toInteger()
                : converted.size();
        QCOMPARE(row[QStringLiteral("size_after")].toInteger(), expected);
        ++reported;
    }
    // Exactly the five kConverted inputs get a row that is not failed; hidden, '~' and non-TGA
    // files are not reported at all.
    QCOMPARE(reported, int(kConverted.size()));
}

// One input compresses well and one, made of noise, would grow. In place, the first is replaced
// and the second kept byte for byte, and the run still exits 0.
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
    // Gives both files a mode and a time the run must carry over: 0640, and 1.5e9 seconds after
    // the epoch. The handle is opened because setFileTime works only on an open file.
    for (const QString& file : {shrinks, grows}) {
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
        QFile handle(file);
        QVERIFY(handle.open(QIODevice::ReadWrite));
        QVERIFY(handle.setFileTime(past, QFileDevice::FileModificationTime));
        GiveToRunner(file);
    }
    OpenToEveryone(dir.path());

    const ProcessResult run =
        RunBatchProgram({QStringLiteral("--in-place"), QStringLiteral("--json"), dir.path()});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(ReadBytes(shrinks), expected);
    QCOMPARE(ReadBytes(grows), noise);
    for (const QString& file : {shrinks, grows}) {
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
        // Masking with 07777 keeps only the permission bits and drops the file-type bits of
        // st_mode.
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(QFileInfo(file).lastModified(), past);
    }
    QStringList statuses;
    for (const QJsonObject& row : JsonLines(run.out))
        if (row[QStringLiteral("type")] == QStringLiteral("file"))
            statuses.append(QFileInfo(row[QStringLiteral("input")].toString()).fileName() +
                            QLatin1Char('=') + row[QStringLiteral("status")].toString());
    statuses.sort();
    // 'kept' and 'reduced' are the statuses the rows give for the two outcomes.
    QCOMPARE(statuses,
             (QStringList{QStringLiteral("noise.tga=kept"), QStringLiteral("runs.tga=reduced")}));
    // No temporary or second copy is left beside the replaced files.
    QCOMPARE(FilesBelow(dir.path()),
             (QStringList{QStringLiteral("noise.tga"), QStringLiteral("runs.tga")}));
}

// A link found by the walk is not written through: its target stays as it was and the run exits 1
// with 'not replaced in place'. The same link named as an argument is replaced through, and it
// stays a symbolic link.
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
    // Computed before any run, while the target still holds its original bytes.
    const QByteArray expected = ConverterOutput(target, scratch.path());
    const QString link = dir.filePath(QStringLiteral("link.tga"));
    QVERIFY(QFile::link(target, link));
    OpenToEveryone(dir.path());

    const ProcessResult walked = RunBatchProgram({QStringLiteral("--in-place"), dir.path()});
    QCOMPARE(walked.exitCode, 1);
    QCOMPARE(ReadBytes(target), original);
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY2(QString::fromLocal8Bit(walked.err).contains(QStringLiteral("not replaced in place")),
             walked.err.constData());

    const ProcessResult named = RunBatchProgram({QStringLiteral("--in-place"), link});
    QCOMPARE(named.exitCode, 0);
    QCOMPARE(ReadBytes(target), expected);
    QVERIFY(QFileInfo(link).isSymLink()); // replaced through the link, which stays one
}

void TestBatchCli::inPlace_keepsAclsAndAttributes_data() {
    // setUp is a shell command whose FILE and DIR are replaced by the test's paths; replaced says
    // whether the run may rewrite the file.
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("ACL naming a user") << QStringLiteral("setfacl -m u:daemon:r FILE") << true;
    QTest::newRow("ACL and a default ACL on the folder")
        << QStringLiteral("setfacl -m u:daemon:r FILE && setfacl -d -m g::rwx,o::rwx DIR") << true;
    QTest::newRow("no ACL, a default ACL on the folder")
        << QStringLiteral("setfacl -d -m g::rwx,o::rwx DIR") << true;
    QTest::newRow("user attribute")
        << QStringLiteral("setfattr -n user.origin -v scan FILE") << true;
    // Only a privileged process may set a security attribute: an ordinary user's run cannot
    // carry it over, so it must leave the file alone.
    QTest::newRow("security attribute the runner cannot set")
        << QStringLiteral("setfattr -n security.tarnwick -v 1 FILE") << false;
}

// The dump holds the file's ACL, its extended attributes of every namespace and its octal mode.
// The run must leave that text identical, whether it replaced the file or refused to.
void TestBatchCli::inPlace_keepsAclsAndAttributes() {
    QFETCH(QString, setUp);
    QFETCH(bool, replaced);
    // Without root the security attribute cannot be planted, so that row would prove nothing.
    if (::geteuid() != 0 && setUp.contains(QLatin1String("security.")))
        QSKIP("only root can set up a security attribute");
    QTemporaryDir dir;
    QTemporaryDir scratch;
    const QString file = dir.filePath(QStringLiteral("scan.tga"));
    WriteBytes(file, MakeTga(257, 33, 3, 11));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
    GiveToRunner(file);
    OpenToEveryone(dir.path());
    const QByteArray original = ReadBytes(file);
    const QByteArray expected = ConverterOutput(file, scratch.path());
    Shell(QString(setUp)
              .replace(QStringLiteral("FILE"), file)
              .replace(QStringLiteral("DIR"), dir.path()));
    // getfacl -c leaves out its comment header and tail drops getfattr's first line, which names
    // the file. The dump then holds only entries, attributes and the mode.
    const QString dump = QStringLiteral("getfacl -cp %1; getfattr -d -m - --absolute-names %1 "
                                        "| tail -n +2; stat -c %a %1")
                             .arg(file);
    const QByteArray before = Shell(dump);
    QVERIFY(!before.isEmpty());

    const ProcessResult run = RunBatchProgram({QStringLiteral("--in-place"), file});
    // Refusing counts as a failure for that file: exit 1, the original bytes, and a message naming
    // the attribute it cannot keep.
    QCOMPARE(run.exitCode, replaced ? 0 : 1);
    QCOMPARE(ReadBytes(file), replaced ? expected : original);
    QCOMPARE(Shell(dump), before);
    if (!replaced)
        QVERIFY2(run.err.contains("cannot keep its extended attribute security.tarnwick"),
                 run.err.constData());
    // Whether replaced or not, only scan.tga remains; no temporary copy stays behind.
    QCOMPARE(FilesBelow(dir.path()), QStringList{QStringLiteral("scan.tga")});
}

void TestBatchCli::walk_neverWritesThroughLinks_data() {
    QTest::addColumn<QStringList>("mode");
    QTest::newRow("in place") << QStringList{QStringLiteral("--in-place")};
    QTest::newRow("beside") << QStringList{};
}

// outdir is a relative link from the tree to its sibling folder. In neither mode may the run write
// into outside or report o.tga as an input.
void TestBatchCli::walk_neverWritesThroughLinks() {
    QFETCH(QStringList, mode);
    QTemporaryDir dir;
    const QString tree = dir.filePath(QStringLiteral("tree"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    Write(tree + QStringLiteral("/in.tga"), MakeTga(257, 33, 3, 11));
    Write(outside + QStringLiteral("/o.tga"), MakeTga(257, 33, 3, 12));
    QVERIFY(QFile::link(QStringLiteral("../outside"), tree + QStringLiteral("/outdir")));
    GiveToRunner(tree + QStringLiteral("/in.tga"));
    GiveToRunner(outside + QStringLiteral("/o.tga"));
    OpenToEveryone(dir.path());
    const Snapshot before = Take(outside);

    const ProcessResult run =
        RunBatchProgram(QStringList{QStringLiteral("--json")} << mode << tree);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Take(outside), before);
    QStringList inputs;
    for (const QJsonObject& row : JsonLines(run.out))
        if (row[QStringLiteral("type")] == QStringLiteral("file"))
            inputs.append(row[QStringLiteral("input")].toString());
    // Only the real file is reported, so the walk did not enter outdir at all, not even to read.
    QCOMPARE(inputs, QStringList{tree + QStringLiteral("/in.tga")});
}

void TestBatchCli::walk_entersEachRealFolderOnce() {
    // Sixteen levels, each with two links to the next and one back to the top: followed,
    // they would make 2^16 paths to the last file. A link to /proc leads to a tree that
    // never ends.
    QTemporaryDir dir;
    // Each level gets its own f.tga. The last level has no a or b links but does have an up link,
    // so from every level a path leads back to the top.
    constexpr int kLevels = 16;
    for (int level = 0; level < kLevels; ++level) {
        const QString folder = dir.filePath(QStringLiteral("l%1").arg(level));
        Write(folder + QStringLiteral("/f.tga"), MakeTga(64, 8, 3, static_cast<unsigned>(level)));
        const QString next = QStringLiteral("../l%1").arg(level + 1);
        if (level + 1 < kLevels) {
            QVERIFY(QFile::link(next, folder + QStringLiteral("/a")));
            QVERIFY(QFile::link(next, folder + QStringLiteral("/b")));
        }
        QVERIFY(QFile::link(QStringLiteral(".."), folder + QStringLiteral("/up")));
    }
    // Linked from the top, /proc is one more folder the walk must not enter. The run is a dry run,
    // so it writes nothing anyway.
    QVERIFY(QFile::link(QStringLiteral("/proc"), dir.filePath(QStringLiteral("proc"))));
    OpenToEveryone(dir.path());

    const ProcessResult run =
        RunBatchProgram({QStringLiteral("--json"), QStringLiteral("--dry-run"), dir.path()});
    QCOMPARE(run.exitCode, 0);
    QStringList inputs;
    for (const QJsonObject& row : JsonLines(run.out))
        if (row[QStringLiteral("type")] == QStringLiteral("file"))
            inputs.append(row[QStringLiteral("input")].toString());
    // Sixteen rows and sixteen distinct inputs: each real folder's f.tga once, under one path
    // only.
    QCOMPARE(inputs.size(), kLevels);
    inputs.removeDuplicates();
    QCOMPARE(inputs.size(), kLevels);
}

// Four entries the walk cannot take, each with one line on standard error: a folder with no
// permissions, a folder that can be listed but not searched, a FIFO with a .tga name, and a
// dangling link. ok.tga raises no line.
void TestBatchCli::walk_reportsWhatItCannotTake() {
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("closed/x.tga")), MakeTga(64, 8, 3, 1));
    Write(dir.filePath(QStringLiteral("listonly/sub/x.tga")), MakeTga(64, 8, 3, 2));
    Write(dir.filePath(QStringLiteral("ok.tga")), MakeTga(64, 8, 3, 3));
    // Opening a FIFO for reading blocks until a writer appears, so this entry would hang a walk
    // that opened it before checking its type. The expected line says 'not a regular file'
    // instead.
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.tga"))).constData(),
                     0666) == 0);
    QVERIFY(
        QFile::link(QStringLiteral("nowhere.tga"), dir.filePath(QStringLiteral("dangling.tga"))));
    OpenToEveryone(dir.path());
    QFile::setPermissions(dir.filePath(QStringLiteral("closed")), QFileDevice::Permissions());
    // Listed but not searchable: its names are known, nothing below it can be opened.
    QFile::setPermissions(dir.filePath(QStringLiteral("listonly")),
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    // Both runs happen before the permissions are given back, and that restore comes before every
    // check. A failing QCOMPARE returns from the test, and QTemporaryDir could not remove folders
    // it cannot enter.
    const ProcessResult walked =
        RunBatchProgram({QStringLiteral("-q"), QStringLiteral("-n"), dir.path()});
    const ProcessResult named = RunBatchProgram(
        {QStringLiteral("-q"), QStringLiteral("-n"), dir.filePath(QStringLiteral("closed"))});
    // 0x7777 sets every owner, user, group and other flag of QFileDevice::Permission.
    QFile::setPermissions(dir.filePath(QStringLiteral("closed")), QFileDevice::Permissions(0x7777));
    QFile::setPermissions(dir.filePath(QStringLiteral("listonly")),
                          QFileDevice::Permissions(0x7777));

    QCOMPARE(walked.exitCode, 1);
    QStringList lines = Lines(walked.err);
    lines.sort();
    const QString root = dir.path();
    // Sorted, so the order in which the walk meets entries does not matter. listonly itself can be
    // listed, so its sub folder is named and fails; nothing below closed is named.
    QCOMPARE(lines,
             (QStringList{root + QStringLiteral("/closed: cannot read: Permission denied"),
                          root + QStringLiteral("/dangling.tga: cannot read: a link that leads "
                                                "nowhere, or gone while listed"),
                          root + QStringLiteral("/listonly/sub: cannot read: Permission denied"),
                          root + QStringLiteral("/pipe.tga: cannot read: not a regular file")}));
    // Named directly, the closed folder gives the same single line.
    QCOMPARE(named.exitCode, 1);
    QCOMPARE(Lines(named.err),
             QStringList{root + QStringLiteral("/closed: cannot read: Permission denied")});
}

void TestBatchCli::outputFolder_overlappingTheInput_data() {
    QTest::addColumn<QString>("outputFolder"); // relative to the temporary folder
    QTest::addColumn<bool>("refused");
    QTest::newRow("the input itself") << QStringLiteral("in") << true;
    QTest::newRow("the input, spelled with a dot") << QStringLiteral("in/.") << true;
    QTest::newRow("a parent of the input") << QStringLiteral(".") << true;
    QTest::newRow("inside the input") << QStringLiteral("in/out") << false;
}

// Refused cases exit 2 before touching anything. A folder inside the input is accepted, but the
// walk must not take what it writes there, so exactly two outputs appear.
void TestBatchCli::outputFolder_overlappingTheInput() {
    QFETCH(QString, outputFolder);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("in/a.tga")), MakeTga(64, 8, 3, 1));
    Write(dir.filePath(QStringLiteral("in/sub/b.tga")), MakeTga(64, 8, 3, 2));
    OpenToEveryone(dir.path());
    const Snapshot before = Take(dir.path());
    const ProcessResult run = RunBatchProgram(
        {QStringLiteral("-o"), dir.filePath(outputFolder), dir.filePath(QStringLiteral("in"))});
    if (refused) {
        QCOMPARE(run.exitCode, 2);
        // The spelling with a dot and the parent folder must be refused just like the input
        // itself.
        QVERIFY2(run.err.contains("the output folder holds the input folder"), run.err.constData());
        QCOMPARE(Take(dir.path()), before);
        return;
    }
    QCOMPARE(run.exitCode, 0);
    // The plain report on standard output begins with the count of reduced files.
    QVERIFY2(run.out.startsWith("2 reduced"), run.out.constData());
    QCOMPARE(FilesBelow(dir.filePath(outputFolder)),
             (QStringList{QStringLiteral("a-reduced.tga"), QStringLiteral("sub/b-reduced.tga")}));
}

// A name counts as a result only when its input stands beside it. c-reduced.tga has no c.tga next
// to it, so the first run converts it to c-reduced-reduced.tga.
void TestBatchCli::secondRunBeside_takesNoResultAsInput() {
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("a.tga")), MakeTga(64, 8, 3, 1));
    Write(dir.filePath(QStringLiteral("sub/b.tga")), MakeTga(64, 8, 3, 2));
    // A file of the user's that only looks like a result: nothing of that name beside it.
    Write(dir.filePath(QStringLiteral("c-reduced.tga")), MakeTga(64, 8, 3, 3));
    OpenToEveryone(dir.path());
    QCOMPARE(RunBatchProgram({dir.path()}).exitCode, 0);
    const QStringList afterFirst = FilesBelow(dir.path());
    QCOMPARE(afterFirst,
             (QStringList{QStringLiteral("a-reduced.tga"), QStringLiteral("a.tga"),
                          QStringLiteral("c-reduced-reduced.tga"), QStringLiteral("c-reduced.tga"),
                          QStringLiteral("sub/b-reduced.tga"), QStringLiteral("sub/b.tga")}));
    // The second run must write nothing, because every output already exists.
    const Snapshot before = Take(dir.path());
    const ProcessResult second = RunBatchProgram({QStringLiteral("--json"), dir.path()});
    QCOMPARE(Take(dir.path()), before);
    // Each input is reported as having its result already; no result is taken as an input.
    for (const QJsonObject& row : JsonLines(second.out)) {
        if (row[QStringLiteral("type")] != QStringLiteral("file"))
            continue;
        QVERIFY(
            !row[QStringLiteral("input")].toString().contains(QLatin1String("-reduced-reduced")));
        QVERIFY(!row[QStringLiteral("output")].toString().contains(
            QLatin1String("-reduced-reduced-reduced")));
    }
}

namespace {

// The name a run on this machine gives its temporaries, for process `pid`.
QString TemporaryName(qint64 pid, int serial) {
    // Falls back to the host name when no machine id is available, so the tag still depends on the
    // machine.
    QByteArray id = QSysInfo::machineUniqueId();
    if (id.isEmpty())
        id = QSysInfo::machineHostName().toUtf8();
    // The tag is the first 8 hex digits of the SHA-256 of that id, so a name reads
    // .tarnwick-batch-<tag>-<pid>-<serial>.tmp.
    const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(8));
    return QStringLiteral(".tarnwick-batch-%1-%2-%3.tmp").arg(tag).arg(pid).arg(serial);
}

} // namespace

// Two phases. First, repeated SIGKILLs during in-place runs must never leave an input that is
// neither its original bytes nor a file decoding to the same pixels. Then one clean run must
// remove the planted leftover of a gone process and none of the look-alikes planted to stay.
void TestBatchCli::kill_nextRunRemovesOnlyOurLeftovers() {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in"));
    constexpr int kFiles = 120;
    QList<QByteArray> originals;
    for (int i = 0; i < kFiles; ++i)
        originals.append(MakeTga(96, 64, 4, static_cast<unsigned>(i)));
    // Zero-padded to three digits: 7 gives f007.tga.
    const auto fileAt = [&](int i) {
        return in + QStringLiteral("/f%1.tga").arg(i, 3, 10, QLatin1Char('0'));
    };

    // Killed at random moments of a run over fresh inputs, every input stays whole.
    constexpr int kTrials = 12;
    int leftAfterKills = 0;
    // Each trial writes all 120 inputs again, so every kill meets fresh files that still need
    // reducing.
    for (int trial = 0; trial < kTrials; ++trial) {
        for (int i = 0; i < kFiles; ++i) {
            Write(fileAt(i), originals[i]);
            GiveToRunner(fileAt(i));
        }
        OpenToEveryone(dir.path());
        const qint64 pid = StartBatch({QStringLiteral("-q"), QStringLiteral("-j"),
                                       QStringLiteral("2"), QStringLiteral("--in-place"), in},
                                      dir.filePath(QStringLiteral("out.txt")));
        QVERIFY(pid > 0);
        // Waits a random 20 to 400 ms, so the kills land at different points of the work.
        QThread::usleep(QRandomGenerator::global()->bounded(20'000, 400'000));
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        int status = 0;
        // Reaping the process makes sure the kill has taken effect before the inputs are read.
        QVERIFY(::waitpid(static_cast<pid_t>(pid), &status, 0) == pid);
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray now = ReadBytes(fileAt(i));
            // A changed file must be complete: DecodeTga must succeed and give the original's
            // pixels.
            if (now != originals[i]) {
                const TgaPixels pixels = DecodeTga(now);
                QVERIFY2(pixels.ok && pixels.pixels == DecodeTga(originals[i]).pixels,
                         qPrintable(fileAt(i)));
            }
        }
        // Leftover temporaries are only counted for the log, since whether any remain depends on
        // where the kill hit.
        for (const QString& file : FilesBelow(in))
            leftAfterKills += file.startsWith(QLatin1String(".tarnwick-batch-")) ? 1 : 0;
    }
    qInfo("%d temporaries left by %d kills", leftAfterKills, kTrials);

    // Beside what the kills left, names that only look like ours, or are ours but not
    // ours to remove.
    const QString deadOurs = in + QLatin1Char('/') + TemporaryName(GonePid(), 7);
    // Carries this machine's tag and the id of a process that is gone, and is given to the runner.
    // The next run must remove it.
    Write(deadOurs, "left by a killed run");
    GiveToRunner(deadOurs);
    // Each of these must stay: the live pid of the test process itself, a trailing x that breaks
    // the form, another machine's tag, and a name used as a folder rather than a file.
    const QStringList kept{
        TemporaryName(::getpid(), 1),                       // its process still runs
        TemporaryName(GonePid(), 2) + QStringLiteral("x"),  // another form
        QStringLiteral(".tarnwick-batch-00000000-1-1.tmp"), // another machine
        QStringLiteral("sub/") + TemporaryName(GonePid(), 3) + QStringLiteral("/x"), // a folder
    };
    for (const QString& name : kept) {
        Write(in + QLatin1Char('/') + name, "not to be removed");
        GiveToRunner(in + QLatin1Char('/') + name);
    }
    QStringList keptAlso;
    // Only root can make a file the runner does not own. This one is written without GiveToRunner.
    if (::geteuid() == 0) {
        // Someone else's, whose process has gone as well.
        keptAlso.append(TemporaryName(GonePid(), 4));
        Write(in + QLatin1Char('/') + keptAlso.last(), "root's");
    }
    OpenToEveryone(dir.path());

    // The cleanup run also converts every input in place and must exit 0.
    const ProcessResult next =
        RunBatchProgram({QStringLiteral("-q"), QStringLiteral("--in-place"), in});
    QCOMPARE(next.exitCode, 0);
    QStringList left;
    for (const QString& file : FilesBelow(in))
        if (file.contains(QLatin1String(".tarnwick-batch-")))
            left.append(file);
    // Sorted before being compared with the found list. Only names planted to stay may remain.
    QStringList expected = kept + keptAlso;
    expected.sort();
    QCOMPARE(left, expected);
}

namespace {

// Whether process `pid` has `path` open.
bool HasOpen(qint64 pid, const QString& path) {
    // /proc/<pid>/fd/<n> is a link to the open file's path, so the raw bytes of its target are
    // compared.
    const QByteArray wanted = QFile::encodeName(path);
    const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fd/";
    // Descriptors 0 to 2 are skipped and only 3 to 63 are checked, so a file opened on a higher
    // descriptor is not seen.
    for (int fd = 3; fd < 64; ++fd) {
        char target[4096];
        // readlink adds no terminating NUL, so the length it returns bounds the QByteArray. A
        // descriptor that is not open returns -1 and is skipped.
        const ssize_t size =
            ::readlink((folder + QByteArray::number(fd)).constData(), target, sizeof target);
        if (size > 0 && QByteArray(target, size) == wanted)
            return true;
    }
    return false;
}

} // namespace

// Changes the input while the batch has it open and is writing into an output folder. The run must
// fail with exit code 1 and leave the output folder empty.
void TestBatchCli::outputFolder_inputChangedWhileRead() {
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("big.tga"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QByteArray pixels;
    // One row: 16000 bytes, that is 4000 pixels of 4 bytes each, with values cycling 0 to 6.
    for (int x = 0; x < 4000 * 4; ++x)
        pixels += static_cast<char>(x % 7);
    // Keeps only the 18-byte header of a small image. Width and height become 4000, stored
    // little-endian as 0xa0 then 0x0f, with 32 bits per pixel and descriptor 0.
    QByteArray file = MakeTga(1, 1, 4, 0).left(18);
    file[12] = static_cast<char>(4000 & 0xff);
    file[13] = static_cast<char>(4000 >> 8);
    file[14] = static_cast<char>(4000 & 0xff);
    file[15] = static_cast<char>(4000 >> 8);
    file[16] = 32;
    file[17] = 0;
    // 4000 rows of that data make 64,000,000 bytes of pixels, enough that reading them takes a
    // while.
    file += pixels.repeated(4000);
    // Another program rewrites a row while the run reads the file. The moment is found by
    // watching the run's open files; an attempt where the run was done too soon proves
    // nothing and is made again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QDir(out).removeRecursively();
        WriteBytes(input, file);
        OpenToEveryone(dir.path());
        const qint64 pid = StartBatch({QStringLiteral("-o"), out, input},
                                      dir.filePath(QStringLiteral("report.txt")));
        QVERIFY(pid > 0);
        QElapsedTimer waited;
        waited.start();
        // Polls every 200 µs, for up to 5 s, until the batch has the input among its open
        // descriptors.
        while (!HasOpen(pid, input) && waited.elapsed() < 5000)
            QThread::usleep(200);
        QFile rewrite(input);
        QVERIFY(rewrite.open(QIODevice::ReadWrite));
        // Writes 7 bytes 100 bytes before the end, inside the last row, so the size stays the same
        // and only the content changes.
        rewrite.seek(file.size() - 100);
        rewrite.write("changed");
        rewrite.close();
        // If the run still holds the file after the write, the change surely came during its read.
        // Otherwise the attempt proves nothing and is made again, up to five times.
        const bool duringTheRun = HasOpen(pid, input);
        int status = 0;
        QVERIFY(::waitpid(static_cast<pid_t>(pid), &status, 0) == pid);
        if (!duringTheRun)
            continue;
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 1);
        QCOMPARE(FilesBelow(out), QStringList());
        return;
    }
    QSKIP("the run never read the input long enough to change it meanwhile");
}

void TestBatchCli::standardStreams_closedOrFailing_data() {
    // redirection is appended to the exec line in the shell; exitCode and message are what the run
    // must return and write on standard error.
    QTest::addColumn<QString>("redirection"); // as the shell writes it
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    const QByteArray lost = "the report did not reach standard output";
    QTest::newRow("stdout closed") << QStringLiteral(">&-") << QStringList{} << 1 << lost;
    QTest::newRow("stdout closed, JSON")
        << QStringLiteral(">&-") << QStringList{QStringLiteral("--json")} << 1 << lost;
    QTest::newRow("stdout closed, help")
        << QStringLiteral(">&-") << QStringList{QStringLiteral("--help")} << 1 << lost;
    QTest::newRow("stdout full") << QStringLiteral(">/dev/full") << QStringList{} << 1 << lost;
    // -q writes no report, so a closed standard output loses nothing and exit code 0 is expected.
    QTest::newRow("stdout closed, quiet: nothing was to be written")
        << QStringLiteral(">&-") << QStringList{QStringLiteral("-q")} << 0 << QByteArray();
    // Failure lines are written while outputs are open: none may land in one.
    QTest::newRow("stderr closed, files failing")
        << QStringLiteral("2>&-") << QStringList{QStringLiteral("BAD")} << 1 << QByteArray();
    // A plain run does not read standard input, so closing it must change nothing.
    QTest::newRow("stdin closed") << QStringLiteral("<&-") << QStringList{} << 0 << QByteArray();
}

// The shell's exec applies the redirection to the program itself, with $0 as BATCH_PATH and $@ as
// the rest. With descriptor 0, 1 or 2 closed, the next file the program opens can take that
// number, which is why each output's bytes are checked afterwards.
void TestBatchCli::standardStreams_closedOrFailing() {
    QFETCH(QString, redirection);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    QTemporaryDir scratch;
    const QString in = dir.filePath(QStringLiteral("in"));
    const QString out = dir.filePath(QStringLiteral("out"));
    for (int i = 0; i < 12; ++i)
        Write(in + QStringLiteral("/f%1.tga").arg(i),
              MakeTga(200, 50, 3, static_cast<unsigned>(i)));
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"),
                            QStringLiteral("exec \"$0\" \"$@\" ") + redirection,
                            QStringLiteral(BATCH_PATH), QStringLiteral("-j"), QStringLiteral("4"),
                            QStringLiteral("-o"), out}
                    << options << in);
    // Twelve 200 by 50 inputs with four jobs, allowed up to 120 s.
    QVERIFY(shell.waitForFinished(120000));
    QCOMPARE(shell.exitCode(), exitCode);
    const QByteArray err = shell.readAllStandardError();
    if (!message.isEmpty())
        QVERIFY2(err.contains(message), err.constData());
    // --help converts nothing, so there are no outputs to check.
    if (options.contains(QStringLiteral("--help")))
        return;
    // Outputs opened while a standard stream was closed received nothing meant for it.
    for (int i = 0; i < 12; ++i) {
        const QString input = in + QStringLiteral("/f%1.tga").arg(i);
        QCOMPARE(ReadBytes(out + QStringLiteral("/f%1-reduced.tga").arg(i)),
                 ConverterOutput(input, scratch.path()));
    }
}

namespace {

// Opens the path's bytes with open(2) directly, so a name that is not valid text reaches the file
// system as it is. A failed check returns only from this helper.
void WriteRaw(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())),
             ssize_t(bytes.size()));
    ::close(fd);
}

// Returns an empty array when the file cannot be opened, so a missing output fails the caller's
// comparison.
QByteArray ReadRaw(const QByteArray& path) {
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

} // namespace

// Two names that are not plain text: one with a Latin-1 byte that is invalid in UTF-8, and one
// with a newline and an escape sequence, which holds no image. Named and walked, the first must
// convert; the second must fail on a single escaped line.
void TestBatchCli::names_areBytesAndShownEscaped() {
    QTemporaryDir dir;
    QTemporaryDir scratch;
    const QByteArray in = QFile::encodeName(dir.filePath(QStringLiteral("in")));
    QVERIFY(QDir().mkpath(QFile::decodeName(in)));
    // Latin-1 "é" on a UTF-8 system: a name that is no valid text.
    const QByteArray latin = in + "/caf\xe9.tga";
    const QByteArray image = MakeTga(200, 50, 3, 1);
    WriteRaw(latin, image);
    const QByteArray forged = in + "/x.tga\nfake.tga: ok\x1b[2J.tga";
    WriteRaw(forged, "Not an image.\n");
    OpenToEveryone(dir.path());
    // The same image under a plain name gives the expected bytes, because ConverterOutput takes
    // its path as a QString.
    WriteBytes(scratch.filePath(QStringLiteral("same.tga")), image);
    const QByteArray expected =
        ConverterOutput(scratch.filePath(QStringLiteral("same.tga")), scratch.path());

    // Named: the argument's bytes are the file's name.
    const QByteArray out = QFile::encodeName(dir.filePath(QStringLiteral("out")));
    QProcess named;
    // printf's \351 is octal for the byte 0xe9, so the shell builds the argument's bytes itself.
    // $1 is the output folder and $2 the input folder.
    named.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("exec \"$0\" -o \"$1\" \"$(printf '%s/caf\\351.tga' \"$2\")\""),
                 QStringLiteral(BATCH_PATH), QFile::decodeName(out), QFile::decodeName(in)});
    QVERIFY(named.waitForFinished(60000));
    QVERIFY2(named.exitCode() == 0, named.readAllStandardError().constData());
    QCOMPARE(ReadRaw(out + "/caf\xe9-reduced.tga"), expected);

    // Walked: found by its bytes too; the forged name fails on one line of its own.
    const ProcessResult walked = RunBatchProgram({QFile::decodeName(in)});
    QCOMPARE(walked.exitCode, 1);
    QCOMPARE(ReadRaw(in + "/caf\xe9-reduced.tga"), expected);
    // Exactly one line: the newline in the forged name must be escaped, or it would split into a
    // second line that reads like 'fake.tga: ok'.
    const QList<QByteArray> lines = walked.err.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    // The line shows the newline as \n and the escape character as \x1b, followed by ': ' and the
    // reason.
    QVERIFY2(lines[0].startsWith(in + "/x.tga\\nfake.tga: ok\\x1b[2J.tga: "), lines[0].constData());
}

void TestBatchCli::stop_notHeldUpByAFullPipe_data() {
    QTest::addColumn<QList<int>>("stopSignals");
    QTest::newRow("SIGTERM") << QList<int>{SIGTERM};
    QTest::newRow("Ctrl-C") << QList<int>{SIGINT};
    QTest::newRow("Ctrl-C twice") << QList<int>{SIGINT, SIGINT};
}

// Standard output is a pipe that is never read, so once it fills, the batch's writes block. A stop
// signal must still end the run, with exit code 130, within 15 s.
void TestBatchCli::stop_notHeldUpByAFullPipe() {
    QFETCH(QList<int>, stopSignals);
    QTemporaryDir dir;
    // Enough rows to fill a pipe several times over.
    for (int i = 0; i < 1500; ++i)
        Write(dir.filePath(QStringLiteral("a-rather-long-folder-name/f%1.tga")
                               .arg(i, 4, 10, QLatin1Char('0'))),
              MakeTga(16, 4, 3, static_cast<unsigned>(i)));
    OpenToEveryone(dir.path());
    int pipeEnds[2];
    QVERIFY(::pipe(pipeEnds) == 0);
    const QByteArray program = QByteArrayLiteral(BATCH_PATH);
    const QByteArray folder = QFile::encodeName(dir.path());
    const pid_t pid = ::fork();
    // In the child, if execv fails the child exits with 97, which the exit-code check would then
    // show.
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        const char* argv[] = {program.constData(), "--json", "-n", "-j", "2",
                              folder.constData(),  nullptr};
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(97);
    }
    ::close(pipeEnds[1]);
    // The reader never reads: wait until the pipe is full.
    int queued = 0;
    // FIONREAD gives the bytes waiting in the pipe; 60000 is close to a default Linux pipe's
    // capacity of 65536 bytes.
    QTRY_VERIFY_WITH_TIMEOUT((::ioctl(pipeEnds[0], FIONREAD, &queued), queued >= 60000), 60000);
    // A short pause lets the writer block on the full pipe before the signals arrive.
    QThread::msleep(100);
    // For 'Ctrl-C twice', the two SIGINTs are sent back to back.
    for (int sig : stopSignals)
        QVERIFY(::kill(pid, sig) == 0);
    // Held up, it would wait for the reader for ever; it must end by itself.
    int status = 0;
    QElapsedTimer waited;
    waited.start();
    pid_t ended = 0;
    // Polls without blocking, so a hung child can still be killed and reaped after 15 s and leaves
    // no stray process.
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && waited.elapsed() < 15000)
        QThread::msleep(10);
    if (ended != pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::close(pipeEnds[0]);
    QCOMPARE(ended, pid);
    QVERIFY(WIFEXITED(status));
    // 130 is 128 plus SIGINT's number, 2; the same code is expected after SIGTERM.
    QCOMPARE(WEXITSTATUS(status), 130);
}

void TestBatchCli::resources_limited_data() {
    QTest::addColumn<int>("resource");
    QTest::addColumn<qint64>("limit");
    // No thread can be started: the files are converted on the main thread.
    QTest::newRow("one process") << int(RLIMIT_NPROC) << qint64(1);
    // Threads, buffers and the walk share a small address space.
    QTest::newRow("96 MiB of address space") << int(RLIMIT_AS) << qint64(96) * 1024 * 1024;
}

// Runs 64 jobs under a single resource limit. The run must either convert all 8 files or fail with
// one 'tarnwick-batch: ' line, and any output it does leave must be whole.
void TestBatchCli::resources_limited() {
    QFETCH(int, resource);
    QFETCH(qint64, limit);
#if defined(__SANITIZE_ADDRESS__)
    if (resource == RLIMIT_AS)
        QSKIP("AddressSanitizer reserves more address space than the limit allows");
#endif
    // Root's own processes are not held to RLIMIT_NPROC, and every process of the same user counts
    // against it, so the child first switches to uid 65534.
    if (resource == RLIMIT_NPROC && ::geteuid() != 0)
        QSKIP("needs root to run the batch as a user of its own");
    QTemporaryDir dir;
    QTemporaryDir scratch;
    const QString in = dir.filePath(QStringLiteral("in"));
    const QString out = dir.filePath(QStringLiteral("out"));
    for (int i = 0; i < 8; ++i)
        Write(in + QStringLiteral("/f%1.tga").arg(i),
              MakeTga(400, 300, 4, static_cast<unsigned>(i)));
    OpenToEveryone(dir.path());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The leak checker needs a thread of its own at exit.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(environment);
    // Runs in the child between fork and exec. Groups, then group id, then user id are dropped in
    // that order, since after setuid the process can no longer change its groups. Exit codes 99
    // and 98 mark a failed switch and a failed limit.
    process.setChildProcessModifier([resource, limit] {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        // Soft and hard limits are both set, so the batch cannot raise its own.
        const struct rlimit bound { static_cast<rlim_t>(limit), static_cast<rlim_t>(limit) };
        if (::setrlimit(static_cast<__rlimit_resource>(resource), &bound) != 0)
            ::_exit(98);
    });
    process.start(QStringLiteral(BATCH_PATH),
                  {QStringLiteral("-j"), QStringLiteral("64"), QStringLiteral("-o"), out, in});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QByteArray err = process.readAllStandardError();
    // Only the address-space row may fail, and only with exit code 1 or 2.
    if (process.exitCode() != 0) {
        // Not enough to work with: said in one line, and nothing half written.
        QVERIFY2(process.exitCode() == 1 || process.exitCode() == 2, err.constData());
        QVERIFY2(err.count('\n') == 1 && err.startsWith("tarnwick-batch: "), err.constData());
        QCOMPARE(resource, int(RLIMIT_AS));
    }
    // Whatever the exit code, each output present equals the converter's bytes for the input named
    // without '-reduced'.
    for (const QString& file : FilesBelow(out))
        QCOMPARE(ReadBytes(out + QLatin1Char('/') + file),
                 ConverterOutput(in + QLatin1Char('/') +
                                     QString(file).remove(QStringLiteral("-reduced")),
                                 scratch.path()));
    if (process.exitCode() == 0)
        QCOMPARE(FilesBelow(out).size(), 8);
}

// Names starting with '.' or '~' are left out, whether a writable file, a read-only file or a
// folder. Only shown.tga gets a row.
void TestBatchCli::walk_hiddenNamesLeftOut() {
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("shown.tga")), MakeTga(64, 8, 3, 1));
    Write(dir.filePath(QStringLiteral(".r.tga")), MakeTga(64, 8, 3, 2));
    Write(dir.filePath(QStringLiteral(".w.tga")), MakeTga(64, 8, 3, 3));
    Write(dir.filePath(QStringLiteral(".folder/x.tga")), MakeTga(64, 8, 3, 4));
    Write(dir.filePath(QStringLiteral("~lock.tga")), MakeTga(64, 8, 3, 5));
    OpenToEveryone(dir.path());
    QVERIFY(::chmod(QFile::encodeName(dir.filePath(QStringLiteral(".r.tga"))).constData(), 0444) ==
            0);
    const ProcessResult run =
        RunBatchProgram({QStringLiteral("--json"), QStringLiteral("-n"), dir.path()});
    QCOMPARE(run.exitCode, 0);
    QStringList inputs;
    for (const QJsonObject& row : JsonLines(run.out))
        if (row[QStringLiteral("type")] == QStringLiteral("file"))
            inputs.append(row[QStringLiteral("input")].toString());
    QCOMPARE(inputs, QStringList{dir.filePath(QStringLiteral("shown.tga"))});
}

// Names a folder that does not exist yet, on a small file system made read-only. The run must exit
// 2 with one line giving the system's reason.
void TestBatchCli::outputFolder_onAReadOnlyMount_saysWhy() {
    SmallFileSystem mount({QStringLiteral("size=1m")});
    if (!mount.mounted())
        QSKIP(qPrintable(mount.reason()));
    QVERIFY(mount.makeReadOnly());
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("a.tga")), MakeTga(64, 8, 3, 1));
    OpenToEveryone(dir.path());
    const ProcessResult run =
        RunBatchProgram({QStringLiteral("-o"), mount.path() + QStringLiteral("/new"), dir.path()});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(
        QString::fromLocal8Bit(run.err).trimmed(),
        QStringLiteral("tarnwick-batch: %1/new: cannot be made a folder: Read-only file system")
            .arg(mount.path()));
}

void TestBatchCli::progress_fitsTheTerminal_data() {
    QTest::addColumn<bool>("json");
    QTest::newRow("report") << false;
    QTest::newRow("JSON rows on the same terminal") << true;
}

// Runs one job on a pseudo-terminal 60 columns wide and reads everything it draws until the
// terminal closes.
void TestBatchCli::progress_fitsTheTerminal() {
    QFETCH(bool, json);
    QTemporaryDir dir;
    for (int i = 0; i < 20; ++i)
        Write(dir.filePath(QStringLiteral("f%1.tga").arg(i)),
              MakeTga(300, 200, 3, static_cast<unsigned>(i)));
    const QByteArray program = QByteArrayLiteral(BATCH_PATH);
    const QByteArray folder = QFile::encodeName(dir.path());
    struct winsize size {};
    size.ws_col = 60;
    size.ws_row = 24;
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, &size);
    QVERIFY(pid >= 0);
    if (pid == 0) {
        // The fifth argument is --json in the JSON row and -n otherwise.
        const char* argv[] = {program.constData(), "-n",   "-j", "1", json ? "--json" : "-n",
                              folder.constData(),  nullptr};
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(97);
    }
    QByteArray screen;
    char buffer[4096];
    // On Linux, read fails with EIO once the child side of the pseudo-terminal is closed, which
    // ends the loop.
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
        screen.append(buffer, n);
    ::close(terminal);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QCOMPARE(WEXITSTATUS(status), 0);
    // ESC [K clears to the end of the line; removing it leaves only the drawn text.
    screen.replace("\x1b[K", "");
    if (json) {
        // Nothing but the rows: each line a JSON object.
        QVERIFY2(!screen.contains('\r') || !screen.replace("\r\n", "\n").contains('\r'),
                 screen.constData());
        // 20 file rows and the summary.
        QCOMPARE(JsonLines(screen).size(), 21);
        return;
    }
    // Every redrawn progress line fits, so none wraps and stays behind (the summary is an
    // ordinary line and may wrap).
    bool drawn = false;
    // Splitting at every line end and carriage return yields each drawn state of the progress
    // line. One shorter than 60 characters never reaches the last column, so it cannot wrap.
    for (const QByteArray& line : screen.replace("\r\n", "\n").replace('\n', '\r').split('\r')) {
        if (!line.contains(" files"))
            continue;
        QVERIFY2(line.size() < 60, line.constData());
        drawn = true;
    }
    QVERIFY(drawn);
}

namespace {

// "input=status" for every file row of a JSON report.
QStringList RowsOf(const QByteArray& json) {
    // Sorted, so that runs with different thread timing compare equal.
    QStringList rows;
    for (const QJsonObject& row : JsonLines(json))
        if (row[QStringLiteral("type")] == QStringLiteral("file"))
            rows.append(row[QStringLiteral("input")].toString() + QLatin1Char('=') +
                        row[QStringLiteral("status")].toString());
    rows.sort();
    return rows;
}

} // namespace

void TestBatchCli::shards_unionIsTheWholeRun_data() {
    QTest::addColumn<int>("shards");
    QTest::newRow("one") << 1;
    QTest::newRow("three") << 3;
    QTest::newRow("more shards than files") << 40;
}

// Runs the whole tree once, then once per shard K/N for K from 0 to N-1. The shards' rows together
// must equal the whole run's rows.
void TestBatchCli::shards_unionIsTheWholeRun() {
    QFETCH(int, shards);
    Tree tree;
    for (int i = 0; i < 30; ++i)
        Write(tree.at("many/") + QStringLiteral("f%1.tga").arg(i),
              MakeTga(16, 4, 3, static_cast<unsigned>(i)));
    OpenToEveryone(tree.dir.path());
    const QStringList whole =
        RowsOf(RunBatchProgram({QStringLiteral("--json"), QStringLiteral("-n"), tree.root}).out);
    // 5 converted, 4 failing and 30 added inputs: 39 rows.
    QCOMPARE(whole.size(), int(kConverted.size() + std::size(kFailing)) + 30);
    QStringList united;
    int nonEmpty = 0;
    for (int k = 0; k < shards; ++k) {
        const QStringList share =
            RowsOf(RunBatchProgram({QStringLiteral("--json"), QStringLiteral("-n"),
                                    QStringLiteral("--shard"),
                                    QStringLiteral("%1/%2").arg(k).arg(shards), tree.root})
                       .out);
        nonEmpty += share.isEmpty() ? 0 : 1;
        united += share;
    }
    united.sort();
    QCOMPARE(united, whole); // every file once: none lost, none twice
    // With 3 shards over 39 files none may be empty. With 40 shards at least one must be, so only
    // the union is checked there.
    if (shards == 3)
        QCOMPARE(nonEmpty, 3);
}

void TestBatchCli::filesFrom_takesListedPaths_data() {
    QTest::addColumn<bool>("nul");
    QTest::addColumn<bool>("fromStdin");
    QTest::newRow("NUL-separated on standard input") << true << true;
    QTest::newRow("lines in a file") << false << false;
}

// Paths in the list are relative to the working directory, which is set to in. Only listed files
// are converted, and they keep their folders below the output folder.
void TestBatchCli::filesFrom_takesListedPaths() {
    QFETCH(bool, nul);
    QFETCH(bool, fromStdin);
    QTemporaryDir dir;
    QTemporaryDir scratch;
    const QString in = dir.filePath(QStringLiteral("in"));
    const QString out = dir.filePath(QStringLiteral("out"));
    Write(in + QStringLiteral("/a/x.tga"), MakeTga(64, 8, 3, 1));
    Write(in + QStringLiteral("/b/y.tga"), MakeTga(64, 8, 3, 2));
    Write(in + QStringLiteral("/not-listed.tga"), MakeTga(64, 8, 3, 3));
    // './a/x.tga' checks that a leading './' does not end up in the output path.
    QStringList listed{QStringLiteral("./a/x.tga"), QStringLiteral("b/y.tga")};
    if (nul) {
        // Only a NUL-separated list can name this one.
        Write(in + QStringLiteral("/a/new\nline.tga"), MakeTga(64, 8, 3, 4));
        listed.append(QStringLiteral("a/new\nline.tga"));
    }
    OpenToEveryone(dir.path());
    QByteArray list;
    for (const QString& path : listed)
        list += QFile::encodeName(path) + (nul ? '\0' : '\n');
    const QString listFile = dir.filePath(QStringLiteral("list"));
    WriteBytes(listFile, list);

    QProcess process;
    process.setWorkingDirectory(in);
    QStringList arguments{QStringLiteral("-o"), out, QStringLiteral("--files-from"),
                          fromStdin ? QStringLiteral("-") : listFile};
    if (nul)
        arguments.append(QStringLiteral("-0"));
    process.start(QStringLiteral(BATCH_PATH), arguments);
    // With a list file nothing is written, but the write channel is still closed so the batch sees
    // the end of standard input.
    process.write(fromStdin ? list : QByteArray());
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    QStringList expected;
    for (const QString& path : listed) {
        // cleanPath drops the './', and '-reduced' goes before the last dot: './a/x.tga' gives
        // 'a/x-reduced.tga'.
        QString output = QDir::cleanPath(path);
        output.insert(output.lastIndexOf(QLatin1Char('.')), QStringLiteral("-reduced"));
        expected.append(output);
        QCOMPARE(ReadBytes(out + QLatin1Char('/') + output),
                 ConverterOutput(in + QLatin1Char('/') + path, scratch.path()));
    }
    expected.sort();
    // not-listed.tga must have no output.
    QCOMPARE(FilesBelow(out), expected);
}

void TestBatchCli::interrupt_leavesOnlyWholeFiles_data() {
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("signal");
    QTest::newRow("output folder, Ctrl-C") << false << SIGINT;
    QTest::newRow("in place, Ctrl-C") << true << SIGINT;
    QTest::newRow("output folder, SIGTERM") << false << SIGTERM;
    QTest::newRow("in place, SIGTERM") << true << SIGTERM;
}

// Signals a run of 40 large inputs once its first JSON row is written. The run must exit 130 and
// end with a summary row marking the interruption, with fewer than 40 file rows before it, and
// every file on disk must be whole.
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
        // Each image is 1024 by 768 with 4 channels. The two-digit index in its name ties a file
        // back to its original.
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
        // The two digits after the leading 'f' give the index for inputs and outputs alike:
        // 'out/f07-reduced.tga' gives 7.
        const int index = QFileInfo(file).fileName().mid(1, 2).toInt();
        QVERIFY2(file.endsWith(QLatin1String(".tga")), qPrintable(file));
        const QByteArray bytes = ReadBytes(path);
        // An output, or an input changed in place, must be exactly the converter's output of its
        // original. The original is written again under a fixed name in scratch to compute that
        // output.
        if (isOutput || bytes != originals[index]) {
            const QString original = scratch.filePath(QStringLiteral("original.tga"));
            QFile::remove(original);
            WriteBytes(original, originals[index]);
            QCOMPARE(bytes, ConverterOutput(original, scratch.path()));
            ++reduced;
        }
    }
    // At least one file, but not all of them, was done before the signal, so the interruption came
    // in the middle of the run.
    QVERIFY(reduced >= 1);
    QVERIFY(reduced < kFiles);
    // In place, the 40 input names stay. Into a folder, each reduced file adds an output.
    // rows.json adds 1 in both cases.
    QCOMPARE(present.size(), (inPlace ? kFiles : kFiles + reduced) + 1);
}

// Every row but the last is a file row checked against the files on disk. The summary's counts and
// byte totals must equal what the rows add up to.
void TestBatchCli::json_rowsAndSummaryParseBack() {
    Tree tree;
    const QString out = tree.dir.filePath(QStringLiteral("out"));
    const ProcessResult run =
        RunBatchProgram({QStringLiteral("--json"), QStringLiteral("-o"), out, tree.root});
    QCOMPARE(run.exitCode, 1);
    const QList<QJsonObject> objects = JsonLines(run.out);
    // 10 objects: 5 converted, 4 failed and 1 summary.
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
            // A failed input leaves no file at the output path its row names.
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
    // Opens the tree again after c/bw.tga is added, so the new folder is open like the rest.
    OpenToEveryone(tree.root);
    const QString out = tree.dir.filePath(QStringLiteral("out"));
    const ProcessResult run =
        RunBatchProgram({QStringLiteral("--reformat"), QStringLiteral("--json"),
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
    // The five kConverted outputs plus bw.tga.
    QCOMPARE(converted, int(kConverted.size()) + 1);
    QCOMPARE(changed, 1);
    QCOMPARE(objects.last()[QStringLiteral("format_changed")].toInteger(), changed);

    // Without --reformat (here a dry run into the same folder), no row and no summary carries
    // format fields.
    const ProcessResult plain =
        RunBatchProgram({QStringLiteral("--json"), QStringLiteral("--dry-run"),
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

// One row for bw.tga plus the summary. The option alone decides the format named after, as the
// data rows list.
void TestBatchCli::reformat_kindsLimitTheFormats() {
    QFETCH(QString, option);
    QFETCH(QString, after);
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("bw.tga"));
    Copy(CorpusFile(QStringLiteral("image-rs/encoding/black_white.tga")), input);
    OpenToEveryone(dir.path());
    const ProcessResult run = RunBatchProgram({option, QStringLiteral("--json"), input});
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
    // 160 pixels, 40 by 4, cycling through the three four-byte colours.
    for (int i = 0; i < 40 * 4; ++i)
        pixels.append(colours[i % 3], 4);
    TgaLayout layout;
    layout.bitsPerPixel = 32;
    // In TGA, descriptor 8 declares 8 alpha bits per pixel.
    layout.descriptor = 8;
    WriteBytes(input, EncodeTga(layout, 40, 4, pixels));
    // Computed with the same option the batch gets, before the folder is opened up.
    const QByteArray expected = ConverterOutput(input, scratch, {option});
    QVERIFY(!expected.isEmpty());
    OpenToEveryone(dir.path());
    const QString out = dir.filePath(QStringLiteral("out"));
    const ProcessResult run =
        RunBatchProgram({option, QStringLiteral("--json"), QStringLiteral("-o"), out, input});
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
        RunBatchProgram({QStringLiteral("--reformat"), QStringLiteral("--dry-run"), dir.path()});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Take(dir.path()), before);
    const QStringList lines = Lines(run.out);
    QCOMPARE(lines.size(), 2);
    // The dry run lists only files whose format would change: rgb.tga gets no line, and the second
    // line is the summary.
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
        RunBatchProgram({QStringLiteral("--reformat"), QStringLiteral("--in-place"), input});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(ReadBytes(input), expected);
    // Type 11 in a TGA header is run-length grayscale.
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
    QTest::newRow("extension with a folder")
        << QStringList{QStringLiteral("-e"), QStringLiteral("a/b"), QStringLiteral(".")};
    QTest::newRow("extension as a wildcard")
        << QStringList{QStringLiteral("-e"), QStringLiteral("*"), QStringLiteral(".")};
    // K counts from 0, so 3/3 lies past the last shard.
    QTest::newRow("shard out of range")
        << QStringList{QStringLiteral("--shard"), QStringLiteral("3/3"), QStringLiteral(".")};
    QTest::newRow("shard not K/N")
        << QStringList{QStringLiteral("--shard"), QStringLiteral("1"), QStringLiteral(".")};
    QTest::newRow("-0 without a list") << QStringList{QStringLiteral("-0"), QStringLiteral(".")};
    QTest::newRow("list missing") << QStringList{QStringLiteral("--files-from"),
                                                 QStringLiteral("no-such-list")};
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

// Every usage error must exit 2 with a 'tarnwick-batch: ' message and change nothing in the
// working folder. That folder holds one file, taken, for the -o case.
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

// Indents each non-empty help line by four spaces, as a Markdown code block, and leaves empty
// lines empty. The README must contain the result, trimmed at both ends.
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

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestBatchCli)
#include "tst_batchcli.moc"
