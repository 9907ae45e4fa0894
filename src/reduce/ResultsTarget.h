#pragma once

#include <QString>
#include <memory>

class RunFolder;

// What a batch run writes into the results window, in the order it writes it. Rows are
// numbered from 1 in the order they are added.
class ResultsTarget {
public:
    virtual ~ResultsTarget() = default;
    virtual void clearRows() = 0;
    // Starts a new, empty collection of working files.
    virtual void replaceFileCollection() = 0;
    // Takes over the run's private folder: the working files stay in it until the
    // results window is left, and it goes with them.
    virtual void keepRunFolder(std::unique_ptr<RunFolder> folder) = 0;
    virtual int addRow(const QString& name) = 0;
    virtual void setSizeBefore(int row, const QString& text) = 0;
    // Appends the working file drawn for `input`; saving later reads both.
    virtual void appendWorkingFile(const QString& working, const QString& input) = 0;
    virtual void setSizeAfter(int row, const QString& text) = 0;
};
