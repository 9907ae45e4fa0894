/*
 * Drives ParseCommandLine over a table of argument lists and checks what it yields for each: the
 * reformat kind mask, the output folder and the leftover paths. reformat_data lists the rows.
 * reformat turns each row's arguments into UTF-8 byte arrays behind a program name and compares
 * the parsed options field by field. A row whose parse fails stops there, with the parser's text
 * as the failure message.
 */
#include "batch/BatchOptions.h"
#include "tga/format_choice.h"

#include <QTest>

using namespace tarnwick::batch;

// --reformat is the one option whose value may be left out, which Qt's parser does not
// know: what it means must not leak into other options' values or into paths.
class TestBatchOptions : public QObject {
    Q_OBJECT

private slots:
    void reformat_data();
    void reformat();
};

void TestBatchOptions::reformat_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<unsigned>("kinds");
    QTest::addColumn<QString>("outputFolder");
    QTest::addColumn<QStringList>("paths");
    const QString in = QStringLiteral("in");
    // With no --reformat the mask stays zero and the lone argument is a path.
    QTest::newRow("not asked") << QStringList{in} << 0u << QString() << QStringList{in};
    QTest::newRow("alone: the kinds every reader reads")
        << QStringList{QStringLiteral("--reformat"), in} << unsigned(tga::reformat_default)
        << QString() << QStringList{in};
    QTest::newRow("after the path")
        << QStringList{in, QStringLiteral("--reformat")} << unsigned(tga::reformat_default)
        << QString() << QStringList{in};
    QTest::newRow("one kind") << QStringList{QStringLiteral("--reformat=gray"), in}
                              << unsigned(tga::reformat_gray) << QString() << QStringList{in};
    // The mask is an OR of bits, so the order of names in the list cannot change the expected
    // value.
    QTest::newRow("two kinds, either order")
        << QStringList{QStringLiteral("--reformat=palette,alpha"), in}
        << unsigned(tga::reformat_alpha | tga::reformat_palette) << QString() << QStringList{in};
    // The test expects alpha, gray and palette together to give the same bits as the bare option;
    // palette-alpha is not part of the default and has to be ORed on top.
    QTest::newRow("the 32-bit map only when named")
        << QStringList{QStringLiteral("--reformat=alpha,gray,palette,palette-alpha"), in}
        << unsigned(tga::reformat_default | tga::reformat_palette_alpha) << QString()
        << QStringList{in};
    QTest::newRow("the 32-bit map alone")
        << QStringList{QStringLiteral("--reformat=palette-alpha"), in}
        << unsigned(tga::reformat_palette_alpha) << QString() << QStringList{in};
    // -o takes the next word as its value, so a folder spelled --reformat is never read as the
    // option.
    QTest::newRow("a folder named like it")
        << QStringList{QStringLiteral("-o"), QStringLiteral("--reformat"), in} << 0u
        << QStringLiteral("--reformat") << QStringList{in};
    // After -- every word is a path, even one that looks like an option.
    QTest::newRow("a path named like it after --")
        << QStringList{QStringLiteral("--"), QStringLiteral("--reformat")} << 0u << QString()
        << QStringList{QStringLiteral("--reformat")};
    // A kind is only ever given with "=": a word after it is a path.
    QTest::newRow("a path after it")
        << QStringList{QStringLiteral("--reformat"), QStringLiteral("gray")}
        << unsigned(tga::reformat_default) << QString() << QStringList{QStringLiteral("gray")};
}

void TestBatchOptions::reformat() {
    QFETCH(QStringList, arguments);
    QFETCH(unsigned, kinds);
    QFETCH(QString, outputFolder);
    QFETCH(QStringList, paths);
    // Arguments and paths are bytes, as the system hands them over.
    const auto bytes = [](const QStringList& texts) {
        QList<QByteArray> list;
        for (const QString& text : texts)
            list.append(text.toUtf8());
        return list;
    };
    // A program name is put in front, as the system's argument list begins with one.
    const ParsedCommandLine parsed =
        ParseCommandLine(bytes(QStringList{QStringLiteral("tarnwick-batch")} << arguments), 1);
    QVERIFY2(parsed.options.has_value(), qPrintable(parsed.text));
    QCOMPARE(parsed.options->reformat, kinds);
    // The folder is held as bytes, so the expected text is compared in UTF-8; an empty expected
    // folder compares as an empty byte array.
    QCOMPARE(parsed.options->outputFolder, outputFolder.toUtf8());
    QCOMPARE(parsed.options->paths, bytes(paths));
}

QTEST_GUILESS_MAIN(TestBatchOptions)
#include "tst_batchoptions.moc"
