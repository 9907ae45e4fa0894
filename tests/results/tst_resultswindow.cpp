/*
 * Checks the results window on its own, without a reduction run: its fixed layout, tab order, the
 * stored output folder, the custom pointer read from the program folder and the pointer values set
 * on hover. Each test makes a Program holding isolated settings, a temporary program folder, a
 * scripted UI that records messages and a flow state, then builds a ResultsWindow from the context
 * and that state. load() comes before any check on settings or files, since the window only shows
 * the stored folder and the custom pointer after it. The hover checks send real mouse-move events,
 * so the window must be shown and exposed first.
 */
#include "CursorFile.h"
#include "IsolatedSettings.h"
#include "ScriptedUi.h"
#include "common/FlowState.h"
#include "common/Settings.h"
#include "results/ResultsWindow.h"

#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace tarnwick::common;
using namespace tarnwick::results;

namespace {
// Declaration order matters: folder and ui must exist before context is built from them.
struct Program {
    IsolatedSettings settings;
    QTemporaryDir folder;
    ScriptedUi ui;
    AppContext context{ui, folder.path(), QStringLiteral("Tarnwick")};
    FlowState state;
};
// As the user reads it in the field: with the platform's separators, "\" on Windows.
QString desktop() {
    // QDir::separator() is the native separator too, so the result ends in "\" on Windows and "/"
    // elsewhere, just as the field shows it.
    return QDir::toNativeSeparators(
               QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)) +
           QDir::separator();
}

void moveOver(QWidget* widget) {
    // Moves the test cursor and also sends a MouseMove straight to the widget, so the widget gets
    // the event whether or not the cursor move produced one.
    QTest::mouseMove(widget, widget->rect().center());
    QMouseEvent move(QEvent::MouseMove, widget->rect().center(),
                     widget->mapToGlobal(widget->rect().center()), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}
} // namespace

class ResultsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void layoutFollowsTheTwipGrid() {
        Program program;
        ResultsWindow form(program.context, program.state);
        form.load();

        // Fixed size: the minimum equals the maximum and there is no maximize button, yet the
        // window can still be minimized.
        QCOMPARE(form.size(), QSize(536, 316));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(form.resultList()->geometry(), QRect(8, 8, 520, 209));
        QCOMPARE(form.outputFolderFrame()->geometry(), QRect(8, 220, 520, 54));
        QCOMPARE(form.outputFolderEdit()->parentWidget(), form.outputFolderFrame());
        QCOMPARE(form.outputFolderEdit()->geometry(), QRect(16, 20, 436, 23));
        QCOMPARE(form.browseButton()->parentWidget(), form.outputFolderFrame());
        QCOMPARE(form.browseButton()->geometry(), QRect(464, 20, 40, 23));
        QCOMPARE(form.backButton()->geometry(), QRect(8, 281, 256, 27));
        QCOMPARE(form.saveButton()->geometry(), QRect(272, 281, 256, 27));

        QCOMPARE(form.outputFolderFrame()->title(), QStringLiteral("Save File(s) To This Folder"));
        QCOMPARE(form.browseButton()->text(), QStringLiteral("..."));
        QCOMPARE(form.backButton()->text(), QStringLiteral("< Back"));
        QCOMPARE(form.saveButton()->text(), QStringLiteral("Save Results"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Tarnwick"));
        QVERIFY(!form.windowIcon().isNull());
        QCOMPARE(form.font().family(), QStringLiteral("Arial"));
        QVERIFY(form.font().bold());
        QCOMPARE(form.resultList()->font().pointSizeF(), 9.0);
        QCOMPARE(form.saveButton()->font().pointSizeF(), 11.25);
        QCOMPARE(form.browseButton()->font().pointSizeF(), 11.25);
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
        QCOMPARE(form.outputFolderFrame()->palette().color(QPalette::Window),
                 form.palette().color(QPalette::Button));

        QCOMPARE(form.resultList()->columnCount(), 3);
        QCOMPARE(form.resultList()->headerItem()->text(0), QStringLiteral("Preview"));
        QCOMPARE(form.resultList()->headerItem()->text(1), QStringLiteral("Size Before"));
        QCOMPARE(form.resultList()->headerItem()->text(2), QStringLiteral("Size After"));
        // At 15 twips per pixel, 5000 / 15 = 333.3 and 1300 / 15 = 86.7, each rounded to the
        // nearest pixel.
        QCOMPARE(form.resultList()->columnWidth(0), 333); // 5000 twips
        QCOMPARE(form.resultList()->columnWidth(1), 87);  // 1300 twips
        QCOMPARE(form.resultList()->columnWidth(2), 87);
        QVERIFY(program.ui.messages.isEmpty());
    }

    void tabOrderStartsAtTheList() {
        Program program;
        ResultsWindow form(program.context, program.state);
        QList<QWidget*> order;
        QWidget* w = form.resultList();
        // Walks at most 20 steps of the focus chain and stops at five widgets; the parent test
        // keeps out the list's own children such as its viewport, so only the form's controls and
        // those inside the frame count.
        for (int i = 0; i < 20 && order.size() < 5; ++i, w = w->nextInFocusChain()) {
            if (!order.contains(w) && (w->focusPolicy() & Qt::TabFocus) &&
                (w->parentWidget() == &form || w->parentWidget() == form.outputFolderFrame()))
                order << w;
        }
        // The frame comes last but takes no focus of its own.
        const QList<QWidget*> expected = {form.resultList(), form.outputFolderEdit(),
                                          form.browseButton(), form.backButton(),
                                          form.saveButton()};
        QCOMPARE(order, expected);
    }

    void firstUseShowsAndStoresTheDesktop() {
        Program program;
        ResultsWindow form(program.context, program.state);
        // The default comes back only when nothing is stored, which shows the store starts empty.
        QCOMPARE(ReadSetting("Output Folder", "none"), QStringLiteral("none"));
        form.load();
        QCOMPARE(form.outputFolderEdit()->text(), desktop());
        QCOMPARE(ReadSetting("Output Folder", "none"), desktop());
    }

    void storedFolderIsShownEvenWhenEmpty_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("a folder") << "/srv/out/";
        // An empty stored value is still a value: load shows it as is instead of falling back to
        // the desktop.
        QTest::newRow("empty text") << "";
    }
    void storedFolderIsShownEvenWhenEmpty() {
        QFETCH(QString, stored);
        Program program;
        WriteSetting("Output Folder", stored);
        ResultsWindow form(program.context, program.state);
        form.load();
        QCOMPARE(form.outputFolderEdit()->text(), stored);
        QCOMPARE(ReadSetting("Output Folder", "none"), stored);
    }

    void everyChangeOfTheFolderIsStored() {
        Program program;
        ResultsWindow form(program.context, program.state);
        form.load();
        form.show();
        // Clearing stores the empty text at once, and each typed key stores the text so far; no
        // save or focus change is needed.
        form.outputFolderEdit()->clear();
        QCOMPARE(ReadSetting("Output Folder", "none"), QString());
        QTest::keyClicks(form.outputFolderEdit(), "/o");
        QCOMPARE(ReadSetting("Output Folder", "none"), QStringLiteral("/o"));
    }

    void customPointerFromTheProgramFolder() {
        Program program;
        QImage hand(32, 32, QImage::Format_ARGB32);
        hand.fill(Qt::black);
        // The cursor file goes in the folder the context names, so load finds it beside the
        // program.
        WriteCursorFile(program.folder.filePath("HAND-M.CUR"), hand, 3, 4);
        ResultsWindow form(program.context, program.state);
        form.load();
        QVERIFY(form.pointer().hasCustomCursor());
        QVERIFY(program.ui.messages.isEmpty());

        // A second program whose folder has no cursor file: the window keeps the ordinary pointer
        // and still shows no message.
        Program bare;
        ResultsWindow plain(bare.context, bare.state);
        plain.load();
        QVERIFY(!plain.pointer().hasCustomCursor());
        QVERIFY(bare.ui.messages.isEmpty());
    }

    void hoverRule() {
        Program program;
        ResultsWindow form(program.context, program.state);
        form.load();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        for (QWidget* button :
             {static_cast<QWidget*>(form.saveButton()), static_cast<QWidget*>(form.browseButton()),
              static_cast<QWidget*>(form.backButton())}) {
            // Starting from 0, hovering any of the three buttons sets the pointer value to 99.
            form.pointer().set(0);
            moveOver(button);
            QCOMPARE(form.pointer().value(), 99);
        }
        for (QWidget* plain :
             {form.resultList()->viewport(), static_cast<QWidget*>(form.outputFolderFrame()),
              static_cast<QWidget*>(form.outputFolderEdit()), static_cast<QWidget*>(&form)}) {
            // Starting from 99, hovering the list, the frame, the edit or the bare form sets it
            // back to 0.
            form.pointer().set(99);
            if (plain == &form) {
                // Point (2, 2) lies on the form itself, outside every child, since the list starts
                // at (8, 8).
                QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), form.mapToGlobal(QPointF(2, 2)),
                                 Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&form, &move);
            } else {
                moveOver(plain);
            }
            QCOMPARE(form.pointer().value(), 0);
        }
        // A value other than 0 and 99 survives hovering a button and then a plain area, so
        // hovering changes only those two values.
        form.pointer().set(11);
        moveOver(form.saveButton());
        moveOver(form.resultList()->viewport());
        QCOMPARE(form.pointer().value(), 11);
    }
};

QTEST_MAIN(ResultsWindowTest)
#include "tst_resultswindow.moc"
