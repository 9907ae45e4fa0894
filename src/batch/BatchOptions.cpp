/*
 * Turns the batch tool's raw command-line bytes either into a BatchOptions value or into text to
 * print with an exit status. Arguments are first made into text for QCommandLineParser, and any
 * argument that would not survive that round trip is replaced by an index marker. A bare
 * --reformat is given the default kinds before the parser runs on the options declared here. Paths
 * and folder values are then mapped back to their original bytes. The checks run in a fixed order,
 * and the first one that fails gives the usage error.
 */
#include "batch/BatchOptions.h"

#include "batch/SystemText.h"
#include "reformat_kinds.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace tarnwick::batch {

namespace {

// The upper bound for --jobs; the lower bound is 1.
constexpr int kMaxJobs = 256;

// Usage errors go to standard error with the kExitUsage status and a hint to run --help.
ParsedCommandLine usageError(const QString& message) {
    ParsedCommandLine parsed;
    parsed.text = QStringLiteral("tarnwick-batch: %1\nTry 'tarnwick-batch --help'.\n").arg(message);
    parsed.exitStatus = kExitUsage;
    parsed.toStderr = true;
    return parsed;
}

// Help and version text leave the status and the stream at the defaults of ParsedCommandLine.
ParsedCommandLine printed(const QString& text) {
    ParsedCommandLine parsed;
    parsed.text = text;
    return parsed;
}

// Qt names the program by the path it was started with; the help names it as users type it.
// Qt has no options whose value may be left out, so the help shows --reformat's as they are.
QString HelpText(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    // Qt's first line is its own usage line; everything from its newline onward is kept behind the
    // fixed usage line.
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    text.replace(QStringLiteral("--reformat <KINDS>"), QStringLiteral("--reformat[=KINDS]"));
    return QStringLiteral("Usage: tarnwick-batch [options] [PATH...]") + text.mid(lineEnd);
}

// The parser reads text, but a path is bytes that need not be valid text. An argument that
// does not come back unchanged from text stands in the parser as a marker for its place,
// and is taken back as it was given.
const QString kMarker = QStringLiteral(u"\uF8FFargument:");

QStringList argumentsAsText(const QList<QByteArray>& arguments) {
    QStringList text;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString decoded = FromSystemBytes(arguments[i]);
        // Example: if argument 3's bytes do not decode and encode back to themselves, the parser
        // sees the marker followed by 3 in its place.
        text.append(ToSystemBytes(decoded) == arguments[i] ? decoded
                                                           : kMarker + QString::number(i));
    }
    return text;
}

QByteArray argumentBytes(const QString& text, const QList<QByteArray>& arguments) {
    if (text.startsWith(kMarker)) {
        bool number = false;
        // A marker whose tail is not a number within the argument range falls through and is
        // encoded like any other text.
        const qsizetype index = text.mid(kMarker.size()).toLongLong(&number);
        if (number && index >= 0 && index < arguments.size())
            return arguments[index];
    }
    return ToSystemBytes(text);
}

QString FromLatin1(std::string_view text) {
    // The explicit size means the view need not end in a NUL.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// "--reformat" alone means the kinds every common reader reads. Past "--" every argument is a
// path, even this one, and after an option that takes a value it is that value ("-o --reformat"
// names a folder). Which options take one is read from the options themselves.
QStringList WithReformatValue(QStringList arguments, const QList<QCommandLineOption>& options) {
    const QString reformat = QStringLiteral("--reformat");
    QStringList takesValue;
    // Single-letter names get one dash and longer names two, as they are typed, for example -o and
    // --output-folder.
    for (const QCommandLineOption& option : options)
        if (!option.valueName().isEmpty())
            for (const QString& name : option.names())
                takesValue.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) +
                                  name);
    // --reformat does take a value, but its bare form must still be rewritten below, so it is not
    // treated as consuming the next argument.
    takesValue.removeAll(reformat);
    // Index 0 is the program name. For prog -o --reformat --reformat a.tga, -o takes the first
    // --reformat as its folder, and only the second becomes --reformat=KINDS.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--"))
            break;
        if (takesValue.contains(arguments[i])) {
            ++i;
            continue;
        }
        // Only the exact bare form is rewritten; --reformat=gray is left for the parser.
        if (arguments[i] == reformat)
            arguments[i] =
                reformat + QLatin1Char('=') + FromLatin1(nconvert::default_reformat_kinds);
    }
    return arguments;
}

} // namespace

ParsedCommandLine ParseCommandLine(const QList<QByteArray>& rawArguments, int defaultJobs) {
    const QStringList arguments = argumentsAsText(rawArguments);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes TGA images smaller without changing a pixel: each file is written again\n"
        "with the shortest run-length encoding, checked, and saved as NAME-reduced.EXT.\n"
        "Folders are walked recursively, skipping hidden and \"~\" files.\n"
        "Exit status: 0 done, 1 a file failed, 2 usage error, 130 interrupted."));
    const QCommandLineOption outputFolder(
        {QStringLiteral("o"), QStringLiteral("output-folder")},
        QStringLiteral("Write each result there as NAME-reduced.EXT (default: beside its "
                       "input)."),
        QStringLiteral("DIR"));
    const QCommandLineOption inPlace(
        QStringLiteral("in-place"),
        QStringLiteral("Replace each input by its reduced form, only when smaller; mode and "
                       "modification time are kept."));
    const QCommandLineOption extension(
        {QStringLiteral("e"), QStringLiteral("extension")},
        QStringLiteral("What a folder yields, case-insensitive (default: tga)."),
        QStringLiteral("EXT"), QStringLiteral("tga"));
    const QCommandLineOption jobs({QStringLiteral("j"), QStringLiteral("jobs")},
                                  QStringLiteral("Files converted at once (default: the "
                                                 "number of cores)."),
                                  QStringLiteral("N"));
    const QCommandLineOption dryRun({QStringLiteral("n"), QStringLiteral("dry-run")},
                                    QStringLiteral("Convert into memory and report sizes; "
                                                   "write nothing."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("One JSON object per file, then a summary "
                                                 "object, on stdout."));
    const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")},
                                   QStringLiteral("Only errors."));
    const QCommandLineOption filesFrom(
        QStringLiteral("files-from"),
        QStringLiteral("Also take the paths listed in FILE, one a line; \"-\" is standard "
                       "input."),
        QStringLiteral("FILE"));
    const QCommandLineOption nullSeparated(
        {QStringLiteral("0"), QStringLiteral("null")},
        QStringLiteral("The --files-from list ends each path with a NUL byte, as find -print0 "
                       "writes it."));
    const QCommandLineOption shard(
        QStringLiteral("shard"),
        QStringLiteral("Take only share K (0 to N-1) of N, split by a hash of each path, for N "
                       "machines or jobs given the same inputs."),
        QStringLiteral("K/N"));
    const QCommandLineOption reformat(
        QStringLiteral("reformat"),
        QStringLiteral("Also let an output take a smaller pixel format that shows the same "
                       "pixels. KINDS, comma-separated (default: alpha,gray,palette): alpha "
                       "(24-bit colour when every alpha is 255), gray (8-bit gray), palette "
                       "(8-bit colour map of up to 256 opaque colours), palette-alpha (the "
                       "same with alpha, in a 32-bit map: Pillow, at least up to 9.4, cannot "
                       "read these). Only for programs that read every TGA type."),
        QStringLiteral("KINDS"));
    // Help and version are declared here rather than taken from Qt, whose help would
    // also offer Qt's own options, which mean nothing to this program.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version."));
    const QList<QCommandLineOption> declared = {
        outputFolder, inPlace,       extension, jobs,     dryRun, json,   quiet,
        filesFrom,    nullSeparated, shard,     reformat, help,   version};
    // The same list goes to the parser and to WithReformatValue, so the options treated as taking
    // a value are exactly the ones the parser knows.
    parser.addOptions(declared);
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("TGA files, or folders to walk."),
                                 QStringLiteral("PATH..."));

    // Unknown options and missing values end here with the parser's own message.
    if (!parser.parse(WithReformatValue(arguments, declared)))
        return usageError(parser.errorText());
    // Help is checked before version, so with both set only the help is printed; either one
    // returns before every later check.
    if (parser.isSet(help))
        return printed(HelpText(parser));
    if (parser.isSet(version))
        return printed(
            QStringLiteral("tarnwick-batch %1\n").arg(QCoreApplication::applicationVersion()));

    BatchOptions options;
    // Each path that was replaced by a marker goes back to its original bytes.
    for (const QString& path : parser.positionalArguments())
        options.paths.append(argumentBytes(path, rawArguments));
    // An unset option gives an empty value; the checks below use isSet to tell that apart from an
    // option given an empty value.
    options.outputFolder = argumentBytes(parser.value(outputFolder), rawArguments);
    options.inPlace = parser.isSet(inPlace);
    options.dryRun = parser.isSet(dryRun);
    options.json = parser.isSet(json);
    options.quiet = parser.isSet(quiet);
    // "-e .tga" means what "-e tga" means; the dot is not part of the extension.
    options.extension = parser.value(extension);
    // Only one leading dot is removed, so -e . leaves an empty extension, which is refused below.
    if (options.extension.startsWith(QLatin1Char('.')))
        options.extension.remove(0, 1);
    // The default job count is taken as given and is not range-checked; only an explicit --jobs
    // is.
    options.jobs = defaultJobs;
    if (parser.isSet(reformat)) {
        options.reformat = nconvert::parse_reformat_kinds(parser.value(reformat).toStdString());
        // The code treats 0 as naming no usable kind and lists the known names; a bare --reformat
        // arrives here already carrying the default kinds.
        if (options.reformat == 0)
            return usageError(
                QStringLiteral("--reformat takes a comma list of %1, not '%2'")
                    .arg(FromLatin1(nconvert::reformat_kind_names), parser.value(reformat)));
    }

    options.filesFrom = argumentBytes(parser.value(filesFrom), rawArguments);
    options.nullSeparated = parser.isSet(nullSeparated);
    // --files-from with an empty value is refused, while "-" passes as standard input.
    if (parser.isSet(filesFrom) && options.filesFrom.isEmpty())
        return usageError(QStringLiteral("--files-from needs a file (- for standard input)"));
    if (options.nullSeparated && !parser.isSet(filesFrom))
        return usageError(QStringLiteral("-0 is about the --files-from list; there is none"));
    if (parser.isSet(shard)) {
        // ParseShard gives nothing for text that is not a valid K/N, and the given text is quoted
        // in the error.
        const std::optional<Shard> share = ParseShard(parser.value(shard));
        if (!share)
            return usageError(QStringLiteral("--shard takes K/N with K from 0 to N-1, not '%1'")
                                  .arg(parser.value(shard)));
        options.shard = *share;
    }
    // Paths may come only from the --files-from list, so an empty PATH list is an error only when
    // that option is absent.
    if (options.paths.isEmpty() && !parser.isSet(filesFrom))
        return usageError(QStringLiteral("no PATH given"));
    // The first failing check is the one reported: --in-place -o x with no PATH reports the
    // missing PATH, not the conflict.
    if (options.inPlace && parser.isSet(outputFolder))
        return usageError(QStringLiteral("--in-place and --output-folder exclude each other"));
    if (parser.isSet(outputFolder) && options.outputFolder.isEmpty())
        return usageError(QStringLiteral("--output-folder needs a folder"));
    if (options.extension.isEmpty())
        return usageError(QStringLiteral("--extension needs an extension"));
    // A name ending, matched literally: a folder part or a wildcard would match nothing, or
    // not what it seems to.
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('*'), QLatin1Char('?'), QLatin1Char('['),
                          QLatin1Char(']'), QLatin1Char('\\')})
        if (options.extension.contains(c))
            return usageError(
                QStringLiteral("--extension takes a name ending such as tga, not '%1'")
                    .arg(options.extension));
    if (parser.isSet(jobs)) {
        bool number = false;
        options.jobs = parser.value(jobs).toInt(&number);
        // Examples: 0 and 300 fall outside 1 to 256, and abc fails the number test; all three give
        // the same message.
        if (!number || options.jobs < 1 || options.jobs > kMaxJobs)
            return usageError(QStringLiteral("--jobs takes a number from 1 to %1, not '%2'")
                                  .arg(kMaxJobs)
                                  .arg(parser.value(jobs)));
    }
    // Only when every check has passed are the options placed in the result.
    ParsedCommandLine parsed;
    parsed.options = options;
    return parsed;
}

} // namespace tarnwick::batch
