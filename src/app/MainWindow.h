#pragma once

#include "common/AppContext.h"
#include "common/WindowPointer.h"
#include "filelist/TreeWidgetFileList.h"

#include <QWidget>
#include <optional>

class QPushButton;
class QTreeWidget;
namespace tarnwick::common {
class CaptionedProgressBar;
} // namespace tarnwick::common
namespace tarnwick::filelist {
class FileListEvents;
} // namespace tarnwick::filelist

namespace tarnwick::app {

// The main window: the list of input files and the commands that fill it and reduce
// it. Handlers wire the controls to the subsystems; the logic lives there. "Start
// Reducing" is only announced: the run belongs to whoever joins this window to the
// results window.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(common::AppContext& context, QWidget* parent = nullptr);

    // The start-up sequence; a failing step is reported and the next one runs.
    void load();

    common::AppContext& context() { return context_; }
    common::WindowPointer& pointer() { return pointer_; }
    filelist::EditableFileList& fileList() { return *fileList_; }
    filelist::FileListEvents& fileListEvents() { return *fileListEvents_; }

    QPushButton* helpButton() const { return helpButton_; }
    QTreeWidget* fileListView() const { return fileListView_; }
    QPushButton* addFilesButton() const { return addFilesButton_; }
    QPushButton* addFolderButton() const { return addFolderButton_; }
    QPushButton* clearListButton() const { return clearListButton_; }
    QPushButton* loadSamplesButton() const { return loadSamplesButton_; }
    QPushButton* startButton() const { return startButton_; }
    common::CaptionedProgressBar* progressBar() const { return progressBar_; }

    void onHelp();
    void onAddFiles();
    void onAddFolder();
    void onClearList();
    void onLoadSamples();

signals:
    // "Start Reducing" was clicked.
    void startReducingRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* addButton(const QString& caption, int left, int top, int width);

    common::AppContext& context_;
    common::WindowPointer pointer_;
    QPushButton* helpButton_;
    QTreeWidget* fileListView_;
    QPushButton* addFilesButton_;
    QPushButton* addFolderButton_;
    QPushButton* clearListButton_;
    QPushButton* loadSamplesButton_;
    QPushButton* startButton_;
    common::CaptionedProgressBar* progressBar_;
    std::optional<filelist::TreeWidgetFileList> fileList_;
    filelist::FileListEvents* fileListEvents_;
};

} // namespace tarnwick::app
