#pragma once

#include "common/AppContext.h"
#include "common/WindowPointer.h"
#include "reduce/RunResults.h"

#include <QStringList>
#include <QWidget>
#include <memory>

class ErrorTrap;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The results window: one row per file of the last run with its sizes before and after,
// the output folder, and the ways out ("Save Results", "< Back", closing). It is created
// by the first run and afterwards only hidden and shown. It never sees the main window:
// going back is a signal the application connects.
class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(AppContext& context, QWidget* parent = nullptr);
    ~Form2() override;

    // The load steps; a failing step is reported and the next one runs.
    void Form_Load();

    WindowPointer& pointer() { return pointer_; }
    // Shows the rows of a finished run and keeps it: its working files are what
    // "Save Results" copies, and they go when the window is left.
    void showRun(RunResults results);
    const RunResults& run() const { return run_; }
    // The run's private folder, or the empty text when no run has kept one.
    QString runFolderPath() const { return run_.folderPath(); }

    QTreeWidget* ListView1;
    QGroupBox* Frame1;        // "Save File(s) To This Folder"
    QLineEdit* Text1;         // the output folder
    QPushButton* PushButton7; // "..."
    QPushButton* PushButton8; // "< Back"
    QPushButton* PushButton6; // "Save Results"

    void Text1_Change();
    void PushButton6_Click(); // "Save Results"
    void PushButton7_Click(); // "..."
    void PushButton8_Click(); // "< Back"
    // The close request: deletes the working files; never refuses.
    void Form_QueryUnload();

    bool saving() const { return saving_; }

signals:
    // "< Back" has cleaned up and asks for the main window.
    void backToMainWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool overChildOfFrame(QEvent* event) const;
    void deleteWorkingFiles(ErrorTrap& trap, int folderStep);
    QPushButton* addButton(QWidget* parent, const QString& caption, int left, int top, int width,
                           int height, double points);

    AppContext& context_;
    WindowPointer pointer_;
    RunResults run_;
    // "< Back" and closing that arrive while a save pumps events wait for its end.
    bool saving_ = false;
    bool backPending_ = false;
    bool closePending_ = false;
};
