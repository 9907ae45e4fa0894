#pragma once

#include "IsolatedSettings.h"
#include "ScriptedUi.h"
#include "TgaFiles.h"
#include "common/FlowState.h"
#include "reduce/RunFolder.h"
#include "results/ResultsWindow.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A results window after a run, without the run (for the tests of saving): rows and working files
// made by hand in a private run folder, and a desktop of its own.
struct SavingResults {
    explicit SavingResults(const QStringList& inputNames = {}) {
        qputenv("TEMP", temp.path().toLocal8Bit());
        qputenv("HOME", home.path().toLocal8Bit());
        // A trash of its own: what a save replaces lands here.
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        QDir(home.path()).mkpath("Desktop");
        form.load();
        form.show();
        for (const QString& name : inputNames)
            addRow(name);
    }
    ~SavingResults() {
        qunsetenv("TEMP");
        qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", oldHome);
    }

    // A row for the input `name` (a path below the inputs folder) with a working file
    // holding distinct bytes; an empty working content leaves the file out (failed row).
    void addRow(const QString& name, bool reduced = true) {
        if (run.folderPath().isEmpty())
            run.keepFolder(std::make_unique<tarnwick::reduce::RunFolder>());
        const int k = static_cast<int>(run.rows.size());
        const QString working =
            run.folderPath() + QStringLiteral("/qarnel1111111%1.tga").arg(k + 1);
        if (reduced)
            WriteBytes(working, MakeTga(5 + k, 3, 3, k));
        const QString input = inputs.path() + "/" + name;
        run.rows.append({input, working, 1024, reduced ? std::optional<qint64>(100) : std::nullopt,
                         reduced ? QString() : "nconvert: " + input + ": truncated"});
    }
    // Hands the rows made so far to the window, as the end of a run does.
    void showRun() {
        if (!shown)
            form.showRun(std::move(run));
        shown = true;
    }
    const QString& working(int row) const { return form.run().rows[row].workingFile; }

    QStringList messageTexts() const {
        QStringList texts;
        for (const ShownMessage& m : ui.messages)
            texts << m.text;
        return texts;
    }
    // The contents of every file in the trash, in name order.
    QList<QByteArray> trashed() const {
        QList<QByteArray> contents;
        const QString files = data.path() + "/Trash/files/";
        for (const QString& name : QDir(files).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            contents << ReadBytes(files + name);
        return contents;
    }
    QStringList outputEntries(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    void save() {
        showRun();
        QTest::mouseClick(form.saveButton(), Qt::LeftButton);
    }

    QByteArray oldHome = qgetenv("HOME");
    IsolatedSettings settings;
    QTemporaryDir temp;
    QTemporaryDir home;
    QTemporaryDir data;
    QTemporaryDir inputs;
    QTemporaryDir out;
    ScriptedUi ui;
    tarnwick::common::AppContext context{ui, inputs.path(), QStringLiteral("Tarnwick")};
    tarnwick::common::FlowState state;
    tarnwick::results::ResultsWindow form{context, state};
    tarnwick::reduce::RunResults run;
    bool shown = false;
};
