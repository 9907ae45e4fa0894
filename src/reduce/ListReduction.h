#pragma once

#include "reduce/RunResults.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarnwick::common {
class FileList;
class ProgressDisplay;
class Ui;
} // namespace tarnwick::common

namespace tarnwick::reduce {

class ProcessStarter;

// The converter's command line for one file: compression 1 (run-length encoding) into
// the working file. The input comes last, so a name that begins with "-" is still a name.
QStringList ConverterArguments(const QString& working, const QString& input);

// True when an ordinary file (not a folder, link or hidden file) exists at the path.
bool IsNormalFile(const QString& path);

// Everything a batch run reads and writes, so the run can be driven without windows.
struct ListReductionHost {
    common::Ui& ui;
    QString appTitle;
    common::FileList& inputs;
    common::ProgressDisplay& progress;
    std::function<void(int)> setMainPointer;
    ProcessStarter& starter;
    std::function<QByteArray()> converterImage;
    std::function<int()> nextDigit;
};

// "Start Reducing": every listed file is handed to the converter, one process at a time,
// and its sizes before and after become a row of the results. Each step runs under the
// error trap; a failing step is reported and the run goes on with the next one. An
// empty list is only reported, and there are no results to show.
std::optional<RunResults> ReduceList(ListReductionHost& host);

} // namespace tarnwick::reduce
