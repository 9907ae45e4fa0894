/*
 * Checks the results form Form2 on its own, without a run. It covers the fixed layout, taken from
 * twip sizes; the tab order; storing the output folder in the "Output Folder" setting; loading a
 * custom pointer from the program folder; and the pointer value set on hover. Each test makes a
 * Program with isolated settings, a temporary folder used as the program folder and a scripted UI.
 */
#include "CursorFile.h"
#include "IsolatedSettings.h"
#include "ScriptedUi.h"
#include "common/Settings.h"
#include "results/Form2.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {
struct Program {
    IsolatedSettings settings;
    QTemporaryDir folder;
    ScriptedUi ui;
    AppContext context{ui, folder.path(), QStringLiteral("Tarnwick")};
};

// The desktop path with a trailing slash, as the form shows and stores it.
QString desktop() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/");
}

// Moves the real cursor to the widget's centre and also sends a mouse-move event straight to the
// widget, so its handler runs even if the cursor move alone delivers none.
void moveOver(QWidget* widget) {
    QTest::mouseMove(widget, widget->rect().center());
    QMouseEvent move(QEvent::MouseMove, widget->rect().center(),
                     widget->mapToGlobal(widget->rect().center()), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}
} // namespace

class Form2Test : public QObject {
    Q_OBJECT
private slots:
    void layoutFollowsTheTwipGrid() {
        Program program;
        Form2 form(program.context);
        form.Form_Load();

        QCOMPARE(form.size(), QSize(536, 316));
        // Equal minimum and maximum sizes make the window fixed in size.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(form.ListView1->geometry(), QRect(8, 8, 520, 209));
        QCOMPARE(form.Frame1->geometry(), QRect(8, 220, 520, 54));
        QCOMPARE(form.Text1->parentWidget(), form.Frame1);
        QCOMPARE(form.Text1->geometry(), QRect(16, 20, 436, 23));
        QCOMPARE(form.PushButton7->parentWidget(), form.Frame1);
        QCOMPARE(form.PushButton7->geometry(), QRect(464, 20, 40, 23));
        QCOMPARE(form.PushButton8->geometry(), QRect(8, 281, 256, 27));
        QCOMPARE(form.PushButton6->geometry(), QRect(272, 281, 256, 27));

        QCOMPARE(form.Frame1->title(), QStringLiteral("Save File(s) To This Folder"));
        QCOMPARE(form.PushButton7->text(), QStringLiteral("..."));
        QCOMPARE(form.PushButton8->text(), QStringLiteral("< Back"));
        QCOMPARE(form.PushButton6->text(), QStringLiteral("Save Results"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Tarnwick"));
        QVERIFY(!form.windowIcon().isNull());
        QCOMPARE(form.font().family(), QStringLiteral("Arial"));
        QVERIFY(form.font().bold());
        QCOMPARE(form.ListView1->font().pointSizeF(), 9.0);
        QCOMPARE(form.PushButton6->font().pointSizeF(), 11.25);
        QCOMPARE(form.PushButton7->font().pointSizeF(), 11.25);
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
        QCOMPARE(form.Frame1->palette().color(QPalette::Window),
                 form.palette().color(QPalette::Button));

        QCOMPARE(form.ListView1->columnCount(), 3);
        QCOMPARE(form.ListView1->headerItem()->text(0), QStringLiteral("Preview"));
        QCOMPARE(form.ListView1->headerItem()->text(1), QStringLiteral("Size Before"));
        QCOMPARE(form.ListView1->headerItem()->text(2), QStringLiteral("Size After"));
        // At 15 twips per pixel, 5000 twips is 333.3 pixels, so 333; 1300 twips is 86.7, so 87.
        QCOMPARE(form.ListView1->columnWidth(0), 333); // 5000 twips
        QCOMPARE(form.ListView1->columnWidth(1), 87);  // 1300 twips
        QCOMPARE(form.ListView1->columnWidth(2), 87);
        QVERIFY(program.ui.messages.isEmpty());
    }

    void tabOrderStartsAtTheList() {
        Program program;
        Form2 form(program.context);
        QList<QWidget*> order;
        QWidget* w = form.ListView1;
        // Walks at most 20 steps of the focus chain from the list and keeps the first five
        // distinct tab-focusable widgets placed on the form or in the frame.
        for (int i = 0; i < 20 && order.size() < 5; ++i, w = w->nextInFocusChain()) {
            if (!order.contains(w) && (w->focusPolicy() & Qt::TabFocus) &&
                (w->parentWidget() == &form || w->parentWidget() == form.Frame1))
                order << w;
        }
        // The frame comes last but takes no focus of its own.
        const QList<QWidget*> expected = {form.ListView1, form.Text1, form.PushButton7,
                                          form.PushButton8, form.PushButton6};
        QCOMPARE(order, expected);
    }

    void firstUseShowsAndStoresTheDesktop() {
        Program program;
        Form2 form(program.context);
        // Before the form loads, the setting is absent, so the fallback "none" comes back.
        QCOMPARE(ReadSetting("Output Folder", "none"), QStringLiteral("none"));
        form.Form_Load();
        QCOMPARE(form.Text1->text(), desktop());
        QCOMPARE(ReadSetting("Output Folder", "none"), desktop());
    }

    void storedFolderIsShownEvenWhenEmpty_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("a folder") << "/srv/out/";
        QTest::newRow("empty text") << "";
    }
    // A stored value is shown as it is, even an empty one, and is not replaced by the desktop.
    void storedFolderIsShownEvenWhenEmpty() {
        QFETCH(QString, stored);
        Program program;
        WriteSetting("Output Folder", stored);
        Form2 form(program.context);
        form.Form_Load();
        QCOMPARE(form.Text1->text(), stored);
        QCOMPARE(ReadSetting("Output Folder", "none"), stored);
    }

    void everyChangeOfTheFolderIsStored() {
        Program program;
        Form2 form(program.context);
        form.Form_Load();
        form.show();
        // Clearing the field already stores the empty text; each typed character stores again.
        form.Text1->clear();
        QCOMPARE(ReadSetting("Output Folder", "none"), QString());
        QTest::keyClicks(form.Text1, "/o");
        QCOMPARE(ReadSetting("Output Folder", "none"), QStringLiteral("/o"));
    }

    void customPointerFromTheProgramFolder() {
        Program program;
        QImage hand(32, 32, QImage::Format_ARGB32);
        hand.fill(Qt::black);
        // A cursor file in the program folder; a second Program below has none, and neither case
        // shows a message.
        WriteCursorFile(program.folder.filePath("HAND-M.CUR"), hand, 3, 4);
        Form2 form(program.context);
        form.Form_Load();
        QVERIFY(form.pointer().hasCustomCursor());
        QVERIFY(program.ui.messages.isEmpty());

        Program bare;
        Form2 plain(bare.context);
        plain.Form_Load();
        QVERIFY(!plain.pointer().hasCustomCursor());
        QVERIFY(bare.ui.messages.isEmpty());
    }

    void hoverRule() {
        Program program;
        Form2 form(program.context);
        form.Form_Load();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        for (QWidget* button :
             {static_cast<QWidget*>(form.PushButton6), static_cast<QWidget*>(form.PushButton7),
              static_cast<QWidget*>(form.PushButton8)}) {
            // Each button sets the pointer value to 99 from 0.
            form.pointer().set(0);
            moveOver(button);
            QCOMPARE(form.pointer().value(), 99);
        }
        for (QWidget* plain : {form.ListView1->viewport(), static_cast<QWidget*>(form.Frame1),
                               static_cast<QWidget*>(form.Text1), static_cast<QWidget*>(&form)}) {
            form.pointer().set(99);
            if (plain == &form) {
                // The point (2, 2) on the form itself stands for a spot outside every child
                // widget.
                QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), form.mapToGlobal(QPointF(2, 2)),
                                 Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&form, &move);
            } else {
                moveOver(plain);
            }
            QCOMPARE(form.pointer().value(), 0);
        }
        // While the pointer value is 11, hovering a button and then the list leaves it unchanged.
        form.pointer().set(11);
        moveOver(form.PushButton6);
        moveOver(form.ListView1->viewport());
        QCOMPARE(form.pointer().value(), 11);
    }
};

QTEST_MAIN(Form2Test)
#include "tst_form2.moc"
