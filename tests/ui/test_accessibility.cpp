// SPDX-License-Identifier: GPL-3.0-or-later
// What the player's screen reader finds in the main window and its boxes: names, roles,
// states, the focus order, and the window's layout and fonts as designed.

#include "support/Game.h"

#include "ui/QtToolkit.h"
#include "ui/Twips.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::testing;

namespace {

// Each lookup is also a check: a control without an accessible interface fails the current test,
// and the null pointer still goes back to the caller.
QAccessibleInterface* A11y(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(iface, nullptr);
    return iface;
}
// The name the screen reader announces for the control.
QString Name(QObject* object) {
    return A11y(object)->text(QAccessible::Name);
}
// The control's current value, such as the text in a box, as the screen reader reads it.
QString Value(QObject* object) {
    return A11y(object)->text(QAccessible::Value);
}

// The window's design, in twips (15 to a pixel), each control in its container.
struct Placed {
    const char* name;
    QWidget* control;
    // Relative to the control's parent; Twips turns them, with a scale, into the expected pixel
    // rectangle.
    int left, top, width, height;
};

} // namespace

TEST(Accessibility, EveryControlThatTakesTheFocusIsNamedForTheScreenReader) {
    // Puzzle and category are fixed so the expected values can be written out: each letter of
    // "HELLO WORLD" shows as an underscore, and the space stays.
    Game game(QStringLiteral("HELLO WORLD"), QStringLiteral("Phrase"));
    game.Start();
    frmMain& w = game.window();

    struct Expected {
        QWidget* control;
        QAccessible::Role role;
        const char* name;
        const char* value;
        bool readOnly;
    };
    // One row per control that takes the focus, in the focus order; each row is checked for role,
    // name, value and states.
    for (const Expected& e : {
             Expected{w.txtPuzzle, QAccessible::EditableText, "Current Puzzle", "_____ _____",
                      true},
             Expected{w.cmdSpin, QAccessible::Button, "Spin Wheel", "", false},
             Expected{w.cmdSolve, QAccessible::Button, "Solve the Puzzle", "", false},
             Expected{w.txtCategory, QAccessible::EditableText, "Puzzle Category", "Phrase", true},
             Expected{w.txtMoney, QAccessible::EditableText, "Your Assets", "$0", true},
         }) {
        SCOPED_TRACE(e.name);
        QAccessibleInterface* iface = A11y(e.control);
        EXPECT_EQ(iface->role(), e.role);
        EXPECT_EQ(iface->text(QAccessible::Name), e.name);
        EXPECT_EQ(iface->text(QAccessible::Value), e.value);
        // The read-only boxes must still take the focus, or the screen reader could not land on
        // them to read them.
        EXPECT_TRUE(iface->state().focusable);
        EXPECT_FALSE(iface->state().disabled);
        // readOnly is a one-bit state field, so it is compared with != 0 to get a bool.
        EXPECT_EQ(iface->state().readOnly != 0, e.readOnly);
    }
    // The window carries the game's name.
    EXPECT_EQ(A11y(&w)->role(), QAccessible::Window);
    EXPECT_EQ(Name(&w), "Quillow");
    // The three captions name what they stand beside.
    EXPECT_EQ(Name(w.Label1), "Current Puzzle");
    EXPECT_EQ(Name(w.Label2), "Puzzle Category");
    EXPECT_EQ(Name(w.Label3), "Your Assets");
}

TEST(Accessibility, TheOneLineBoxesGiveTheirWholeTextAsOneRun) {
    // The screen reader trims a line to its text-attribute runs: the line boxes gave
    // empty runs, and "$850" was heard as "$85", "Food and Drink" as "Food and Drin".
    Game game(QStringLiteral("BREAD"), QStringLiteral("Food and Drink"));
    game.Start();
    // Gives a four-character money text, "$850", whose last character is the one that went
    // unheard.
    game.SetMoney(850);
    frmMain& w = game.window();
    for (auto [box, text] : {std::pair{w.txtMoney, "$850"}, {w.txtCategory, "Food and Drink"}}) {
        SCOPED_TRACE(text);
        QAccessibleTextInterface* t = A11y(box)->textInterface();
        ASSERT_NE(t, nullptr);
        // The count must match the plain text: 4 for "$850", 14 for "Food and Drink".
        EXPECT_EQ(t->characterCount(), QString::fromLatin1(text).size());
        EXPECT_EQ(t->text(0, t->characterCount()), text);
        // The first and last characters must both report the one run covering the whole text: for
        // "$850", offsets 0 and 3 each give start 0 and end 4.
        for (int offset : {0, t->characterCount() - 1}) {
            int start = -1;
            int end = -1;
            t->attributes(offset, &start, &end);
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, t->characterCount());
        }
        int start = -1;
        int end = -1;
        EXPECT_EQ(t->textAtOffset(0, QAccessible::LineBoundary, &start, &end), text);
        // A second query must hand back the same text interface, not a new one.
        EXPECT_EQ(A11y(box)->textInterface(), t);
        // A read-only box offers no editable-text interface, so the reader offers no editing.
        EXPECT_EQ(A11y(box)->editableTextInterface(), nullptr); // read only
    }
}

TEST(Accessibility, TheBoxesFollowTheGameAndTheSpinButtonSaysWhenItIsOff) {
    Game game;
    game.Start();
    frmMain& w = game.window();
    // After a spin, the button stays off until a letter is called.
    game.Spin(11);
    EXPECT_TRUE(A11y(w.cmdSpin)->state().disabled);
    game.Letter('L');
    // Calling the letter turns the button back on and reveals the letter in the puzzle's value.
    EXPECT_FALSE(A11y(w.cmdSpin)->state().disabled);
    EXPECT_EQ(Value(w.txtPuzzle), "__LL_ ___L_");
    // Three L's at this spin's $500 each give $1500.
    EXPECT_EQ(Value(w.txtMoney), "$1500");
}

TEST(Accessibility, TheSpinResultIsReadableAndTheFramesCarryTheirOwnCaptions) {
    Game game;
    game.Start();
    frmMain& w = game.window();
    EXPECT_EQ(A11y(w.frmPuzzle)->role(), QAccessible::Grouping);
    EXPECT_EQ(Name(w.frmPuzzle), "Puzzle");
    EXPECT_EQ(Name(w.frmWheel), "Wheel");

    // What the label shows is what the screen reader reads from it.
    game.Spin(22);
    QAccessibleInterface* label = A11y(w.lblWheel);
    EXPECT_EQ(label->role(), QAccessible::StaticText);
    EXPECT_THAT(label->text(QAccessible::Name).toStdString(), ::testing::HasSubstr("$2500"));
    // Calling a letter ends the spin, so the next Spin is allowed.
    game.Letter('D');
    game.Spin(24);
    EXPECT_THAT(Name(w.lblWheel).toStdString(), ::testing::HasSubstr("BANKRUPT"));
}

TEST(Accessibility, TabVisitsTheControlsInTheirDesignedOrder) {
    Game game;
    game.Start();
    frmMain& w = game.window();
    // The player starts on the puzzle.
    EXPECT_EQ(QApplication::focusWidget(), w.txtPuzzle);
    const std::vector<QWidget*> order = {w.txtPuzzle, w.cmdSpin, w.cmdSolve, w.txtCategory,
                                         w.txtMoney};
    // Tabbing from the puzzle visits order[1] to order[4]; the fifth Tab wraps back to the puzzle,
    // since 5 % 5 is 0.
    for (std::size_t i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i % order.size()]) << "step " << i;
    }
    // Counting down from 4 to 0: the first Shift+Tab from the puzzle goes back to the money box,
    // and the fifth lands on the puzzle again.
    for (std::size_t i = order.size(); i-- > 0;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "back to " << i;
    }
    // Tab is no move of the game.
    EXPECT_THAT(game.Take(), ::testing::IsEmpty());

    // Labels, frames and the spin label never take the focus.
    for (QWidget* still : std::initializer_list<QWidget*>{w.Label1, w.Label2, w.Label3, w.lblWheel,
                                                          w.frmPuzzle, w.frmWheel})
        EXPECT_EQ(still->focusPolicy(), Qt::NoFocus) << still->metaObject()->className();
}

TEST(Accessibility, TheBoxesCannotBeTypedInto) {
    Game game;
    game.Start();
    frmMain& w = game.window();
    EXPECT_TRUE(w.txtPuzzle->isReadOnly());
    EXPECT_TRUE(w.txtCategory->isReadOnly());
    EXPECT_TRUE(w.txtMoney->isReadOnly());
    // Each key goes to a read-only box; none may change a box's text or count as a move.
    game.KeyIn(w.txtMoney, Qt::Key_Backspace);
    game.KeyIn(w.txtMoney, Qt::Key_9);
    game.KeyIn(w.txtCategory, Qt::Key_Delete);
    game.KeyIn(w.txtPuzzle, Qt::Key_Return);
    // Every field must still equal the state right after Start, with the money at $0 and the
    // puzzle all hidden.
    EXPECT_EQ(game.state(), (Game::State{"$0", "", "_____ _____", true, false, 0}));
    EXPECT_EQ(w.txtCategory->text(), "Phrase");
}

TEST(Layout, ControlsStandWhereTheWindowWasDesigned) {
    Game game;
    game.Start();
    frmMain& w = game.window();
    EXPECT_EQ(w.windowTitle(), "Quillow");
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    const QList<QSize> sizes = w.windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));

    const Placed design[] = {
        {"frmPuzzle", w.frmPuzzle, 120, 120, 6615, 3255},
        {"Label1", w.Label1, 480, 360, 1575, 255},
        {"txtPuzzle", w.txtPuzzle, 480, 600, 3855, 975},
        {"Label2", w.Label2, 480, 1800, 1215, 255},
        {"txtCategory", w.txtCategory, 480, 2040, 3855, 285},
        {"cmdSolve", w.cmdSolve, 480, 2520, 1815, 375},
        {"Label3", w.Label3, 4560, 360, 1095, 255},
        {"txtMoney", w.txtMoney, 4560, 600, 1575, 285},
        {"frmWheel", w.frmWheel, 4560, 960, 1815, 1335},
        {"cmdSpin", w.cmdSpin, 240, 240, 1335, 615},
        {"lblWheel", w.lblWheel, 240, 960, 1335, 255},
    };
    // The design is drawn at the window's scale: each control where the design puts it,
    // that many times larger; the frames' own controls stand below the frames' titles.
    const double scale = w.Scale();
    // In this test the design is drawn at least at its own size.
    EXPECT_GE(scale, 1.0);
    // How far the wheel frame's title pushes its contents down: the spin button's real top minus
    // its designed top. At scale 1, 240 twips is 16 pixels, so a button at y 36 would give 20.
    const int frameTitle = w.cmdSpin->y() - Twips(0, 240, 0, 0, scale).top();
    for (const Placed& p : design) {
        QRect designed = Twips(p.left, p.top, p.width, p.height, scale);
        // Only the wheel frame's own controls get this shift; everything else is compared at its
        // designed place.
        if (p.control->parentWidget() == w.frmWheel)
            designed.translate(0, frameTitle);
        // The puzzle frame is checked for size only.
        if (p.control == w.frmPuzzle) {
            EXPECT_EQ(p.control->size(), designed.size()) << p.name;
        } else if (auto* label = qobject_cast<QLabel*>(p.control);
                   label && !label->text().isEmpty()) {
            // A caption keeps its place and height; it grows only to show its whole text.
            EXPECT_EQ(label->pos(), designed.topLeft()) << p.name;
            EXPECT_EQ(label->height(), designed.height()) << p.name;
            EXPECT_GE(label->width(), designed.width()) << p.name;
            EXPECT_GE(label->width(), label->sizeHint().width()) << p.name;
        } else if (p.control == w.frmWheel) {
            EXPECT_EQ(p.control->pos(), designed.topLeft()) << p.name;
            // The wheel frame keeps its place but may be taller, leaving room for its title.
            EXPECT_GE(p.control->height(), designed.height()) << p.name;
        } else {
            // Everything else, a caption with no text included, must match the design exactly.
            EXPECT_EQ(p.control->geometry(), designed) << p.name;
        }
    }
    EXPECT_GE(frameTitle, 0);
    // The nesting the checks above rely on: the spin button and its label sit in the wheel frame,
    // which sits in the puzzle frame on the central widget.
    EXPECT_EQ(w.cmdSpin->parentWidget(), w.frmWheel);
    EXPECT_EQ(w.lblWheel->parentWidget(), w.frmWheel);
    EXPECT_EQ(w.frmWheel->parentWidget(), w.frmPuzzle);
    EXPECT_EQ(w.frmPuzzle->parentWidget(), w.centralWidget());

    // The controls keep their places in the design whatever the window's size, drawn
    // larger as the window grows.
    w.showNormal();
    w.resize(1400, 900);
    // Handles the pending resize events before any size is read.
    QApplication::processEvents();
    EXPECT_GT(w.Scale(), scale);
    // Sizes and places are worked out again at the new scale, not kept from the old one.
    EXPECT_EQ(w.frmPuzzle->size(), Twips(120, 120, 6615, 3255, w.Scale()).size());
    EXPECT_EQ(w.cmdSpin->x(), Twips(240, 240, 1335, 615, w.Scale()).x());
    EXPECT_EQ(w.cmdSpin->size(), Twips(240, 240, 1335, 615, w.Scale()).size());
}

TEST(Layout, ThePuzzleIsSetInCourierAndEverythingElseInTheDefaultFont) {
    Game game;
    game.Start();
    frmMain& w = game.window();
    const QFont puzzle = w.txtPuzzle->font();
    EXPECT_EQ(puzzle.family(), "Courier New");
    // The largest text: bold, half as large again as the rest.
    EXPECT_DOUBLE_EQ(puzzle.pointSizeF(),
                     std::max(9.75, 1.5 * QApplication::font().pointSizeF()) * w.Scale());
    EXPECT_EQ(puzzle.weight(), QFont::Bold);
    EXPECT_FALSE(puzzle.italic());
    // The Monospace hint lets font matching pick a fixed-width font where Courier New is not
    // installed.
    EXPECT_EQ(puzzle.styleHint(), QFont::Monospace);
    // A multi-line box.
    EXPECT_EQ(w.txtPuzzle->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // The default font, at the window's scale.
    for (QWidget* other :
         std::initializer_list<QWidget*>{w.Label1, w.Label2, w.Label3, w.txtCategory, w.cmdSolve,
                                         w.txtMoney, w.cmdSpin, w.lblWheel, w.frmPuzzle}) {
        // Whole family lists are compared, so no control carries a family of its own.
        EXPECT_EQ(other->font().families(), QApplication::font().families())
            << other->metaObject()->className();
        // Only the size differs from the default: the default point size times the window's scale.
        EXPECT_DOUBLE_EQ(other->font().pointSizeF(), QApplication::font().pointSizeF() * w.Scale());
    }
}

TEST(Accessibility, TheMenusHaveTheirAccessKeysAndNoShortcuts) {
    Game game;
    game.Start();
    frmMain& w = game.window();
    // The ampersand marks the access key, F for File.
    EXPECT_EQ(w.mnuFile->title(), "&File");
    EXPECT_EQ(w.mnuFExit->text(), "E&xit");
    EXPECT_EQ(w.mnuCheat->title(), "&Cheat");
    EXPECT_EQ(w.mnuCReveal->text(), "Reveal Answer");
    EXPECT_EQ(w.mnuHelp->title(), "&Help");
    EXPECT_EQ(w.mnuHAbout->text(), "&About...");
    for (QAction* item : {w.mnuFExit, w.mnuCReveal, w.mnuHAbout})
        EXPECT_TRUE(item->shortcut().isEmpty()) << item->text();

    // The screen reader says each menu by name with its access key.
    QAccessibleInterface* bar = A11y(w.menuBar());
    ASSERT_EQ(bar->role(), QAccessible::MenuBar);
    // Exactly three menus, in the order File, Cheat, Help.
    ASSERT_EQ(bar->childCount(), 3);
    const char* names[] = {"File", "Cheat", "Help"};
    // Each menu's access key comes out as Alt plus its marked letter.
    const char* keys[] = {"Alt+F", "Alt+C", "Alt+H"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bar->child(i)->text(QAccessible::Name), names[i]);
        EXPECT_EQ(bar->child(i)->text(QAccessible::Accelerator), keys[i]);
    }
    QAccessibleInterface* file = A11y(w.mnuFile);
    ASSERT_EQ(file->childCount(), 1);
    EXPECT_EQ(file->child(0)->role(), QAccessible::MenuItem);
    // The spoken name drops the ampersand of "E&xit".
    EXPECT_EQ(file->child(0)->text(QAccessible::Name), "Exit");
    EXPECT_EQ(A11y(w.mnuHelp)->child(0)->text(QAccessible::Name), "About...");
    EXPECT_EQ(A11y(w.mnuCheat)->child(0)->text(QAccessible::Name), "Reveal Answer");
}

// The real boxes, as the screen reader meets them: an alert named by its title whose value
// is its text, and the input box with its prompt.
TEST(Accessibility, RealMessageAndInputBoxesAreReadable) {
    Game game(QStringLiteral("HELLO WORLD"));
    game.Start();
    // Real Qt message and input boxes replace the recording ones for this test; the last line puts
    // the recording toolkit back.
    SetToolkit(std::make_unique<QtToolkit>());

    struct Seen {
        QAccessible::Role role{};
        QString name, value, buttons;
    } help, solve;
    // A real box runs its own event loop, and the key below does not return until the box closes,
    // so this zero-delay timer fires inside that loop, reads the box and closes it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        help.role = A11y(box)->role();
        help.name = Name(box);
        help.value = Value(box);
        for (QAbstractButton* b : box->buttons())
            help.buttons += b->text();
        box->accept();
    });
    game.KeyIn(game.window().txtPuzzle, Qt::Key_F1);
    EXPECT_EQ(help.role, QAccessible::AlertMessage);
    EXPECT_EQ(help.name, "Quick Help");
    // The value is the title, two CR-LF line breaks, then the help text, so only its opening is
    // compared.
    EXPECT_TRUE(help.value.startsWith("Quick Help\r\n\r\nTo spin, press Space.")) << help.value;
    // Button texts carry & access-key marks, which are removed before comparing.
    EXPECT_EQ(help.buttons.remove(u'&'), "OK");

    QTimer::singleShot(0, [&] {
        auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(input, nullptr);
        solve.role = A11y(input)->role();
        solve.name = Name(input);
        solve.value = input->labelText();
        // Cancelling makes the game show its verdict box, which must be closed too, or ClickSolve
        // would not return.
        input->reject();
        // Cancelled: the verdict box follows.
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->accept();
        });
    });
    game.ClickSolve();
    EXPECT_EQ(solve.role, QAccessible::Dialog);
    EXPECT_EQ(solve.name, "Solve Puzzle");
    EXPECT_EQ(solve.value,
              "Input your solution to the puzzle. Be sure to include all punctuation symbols!");
    SetToolkit(std::make_unique<RecordingToolkit>());
}
