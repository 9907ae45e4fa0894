#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class FileList;
class ProcessStarter;
class ProgressDisplay;
class ResultsTarget;
class Ui;

inline constexpr const char* kFailToReduce = "Fail to reduce";

// The converter's command line for one file: compression 1 (run-length encoding) into
// the working file. The input comes last, so a name that begins with "-" is still a name.
QStringList ConverterArguments(const QString& working, const QString& input);

// True when an ordinary file (not a folder, link or hidden file) exists at the path.
bool IsNormalFile(const QString& path);

// Everything a batch run reads and writes, so the run can be driven without windows.
struct BatchRunHost {
    Ui& ui;
    QString appTitle;
    FileList& inputs;
    ProgressDisplay& progress;
    std::function<void(int)> setMainPointer;
    // The results window; the first call creates and loads it, hidden.
    std::function<ResultsTarget&()> results;
    std::function<void()> showResults;
    std::function<void()> hideMain;
    ProcessStarter& starter;
    std::function<QByteArray()> converterImage;
    std::function<int()> nextDigit;
};

// "Start Reducing": every listed file is handed to the converter, one process at a time,
// and its sizes before and after go into the results window, which then replaces the
// main window. Each step runs under the error trap; a failing step is reported and the
// run goes on with the next one.
void RunBatch(BatchRunHost& host);
