#pragma once

#include "common/AppContext.h"
#include "common/WindowPointer.h"
#include "reduce/RunResults.h"

#include <QStringList>
#include <QWidget>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
namespace tarnwick::common {
class ErrorTrap;
class FlowState;
} // namespace tarnwick::common

namespace tarnwick::results {

// The results window: one row per file of the last run with its sizes before and after,
// the output folder, and the ways out ("Save Results", "< Back", closing). It is created
// by the first run and afterwards only hidden and shown. It never sees the main window:
// going back is a signal the application connects. Whether it may save or be left now
// is for the flow's state to say.
class ResultsWindow : public QWidget {
    Q_OBJECT
public:
    ResultsWindow(common::AppContext& context, common::FlowState& state, QWidget* parent = nullptr);
    ~ResultsWindow() override;

    // The load steps; a failing step is reported and the next one runs.
    void load();

    common::WindowPointer& pointer() { return pointer_; }
    // Shows the rows of a finished run and keeps it: its working files are what
    // "Save Results" copies, and they go when the window is left.
    void showRun(reduce::RunResults results);
    const reduce::RunResults& run() const { return run_; }
    // The run's private folder, or the empty text when no run has kept one.
    QString runFolderPath() const { return run_.folderPath(); }

    QTreeWidget* resultList() const { return resultList_; }
    QGroupBox* outputFolderFrame() const { return outputFolderFrame_; }
    QLineEdit* outputFolderEdit() const { return outputFolderEdit_; }
    QPushButton* browseButton() const { return browseButton_; }
    QPushButton* backButton() const { return backButton_; }
    QPushButton* saveButton() const { return saveButton_; }

    void onOutputFolderChanged();
    void onSave();
    void onBrowseOutputFolder();
    void onBack();
    // The close request: deletes the working files; never refuses.
    void cleanUpOnClose();

signals:
    // "< Back" has cleaned up and asks for the main window.
    void backToMainWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Both ways out of the window delete the working files alike, each under the step
    // numbers of its own handler.
    struct CleanUpSteps {
        int countRows;
        int deleteWorkingFile;
        int removeRunFolder;
    };
    void deleteWorkingFiles(common::ErrorTrap& trap, const CleanUpSteps& steps);
    common::AppContext& context_;
    common::FlowState& state_;
    QTreeWidget* resultList_;
    QGroupBox* outputFolderFrame_; // "Save File(s) To This Folder"
    QLineEdit* outputFolderEdit_;
    QPushButton* browseButton_; // "..."
    QPushButton* backButton_;
    QPushButton* saveButton_;
    common::WindowPointer pointer_;
    reduce::RunResults run_;
};

} // namespace tarnwick::results
