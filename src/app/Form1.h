#pragma once

#include "common/AppContext.h"
#include "common/WindowPointer.h"
#include "filelist/TreeWidgetFileList.h"

#include <QWidget>
#include <optional>

class CaptionedProgressBar;
class FileListEvents;
class QPushButton;
class QTreeWidget;

// The main window: the list of input files and the commands that fill it and reduce
// it. Handlers wire the controls to the subsystems; the logic lives there.
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(AppContext& context, QWidget* parent = nullptr);

    // The start-up sequence; a failing step is reported and the next one runs.
    void Form_Load();

    AppContext& context() { return context_; }
    WindowPointer& pointer() { return pointer_; }
    EditableFileList& fileList() { return *fileList_; }
    FileListEvents& fileListEvents() { return *fileListEvents_; }

    QPushButton* PushButton5; // "Help"
    QTreeWidget* ListView1;
    QPushButton* PushButton1; // "Add TGA File(s)"
    QPushButton* PushButton3; // "Add All TGA File(s) In Folder"
    QPushButton* PushButton7; // "Clear List"
    QPushButton* PushButton8; // "Load Sample/Example Files"
    QPushButton* PushButton2; // "Start Reducing"
    CaptionedProgressBar* ProgressBar1;

    void PushButton5_Click();
    void PushButton1_Click();
    void PushButton3_Click();
    void PushButton7_Click();
    void PushButton8_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* addButton(const QString& caption, int left, int top, int width);

    AppContext& context_;
    WindowPointer pointer_;
    std::optional<TreeWidgetFileList> fileList_;
    FileListEvents* fileListEvents_;
};
