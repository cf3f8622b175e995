#include "shell/TSForm.h"

#include "shell/Dialogs.h"
#include "shell/Failures.h"
#include "shell/Fonts.h"
#include "shell/Services.h"
#include "store/Store.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>

TSForm::TSForm(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("SForm"));
    setFont(defaultFormFont());
    m_table.append({QStringLiteral("Component"), QStringLiteral("Name"), QStringLiteral("Caption"),
                    QStringLiteral("Unicode Caption")});
    QAction* lang = addKeyAction(QStringLiteral("Action1L"), QString(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));
    connect(lang, &QAction::triggered, this, [this] { Action1LExecute(); });
}

TSForm::~TSForm() = default;

QString TSForm::MessageText(const QString& key, const QString& defaultText)
{
    bool known = false;
    for (const auto& m : m_messages)
        if (m.first == key) {
            known = true;
            break;
        }
    if (!known) m_messages.append({key, defaultText});
    return defaultText;
}

QString TSForm::registeredText(const QString& key) const
{
    for (const auto& m : m_messages)
        if (m.first == key) return m.second;
    return QString();
}

bool TSForm::openDataFolderPage(const QString& relative)
{
    const QString path = dataFolderPath(relative);
    if (!QFileInfo(path).isFile()) return false;
    return DesktopService::current().openFile(path);
}

bool TSForm::openHelp(const QString& topic)
{
    return openDataFolderPage(QStringLiteral("help/") + topic + QStringLiteral(".htm"));
}

QAction* TSForm::addKeyAction(const QString& name, const QString& text, const QKeySequence& key)
{
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    return a;
}

void TSForm::connectAction(QAction* a, std::function<void()> handler)
{
    connect(a, &QAction::triggered, this, [h = std::move(handler)] { h(); });
}

QAction* TSForm::addHelpAction(const QString& topic)
{
    return addKeyAction(QStringLiteral("helpAction"), QStringLiteral("說明 F1"), QKeySequence(Qt::Key_F1),
                        [topic] { openHelp(topic); });
}

void TSForm::bindButton(QAbstractButton* button, QAction* action, bool keepOwnText)
{
    auto sync = [button, action, keepOwnText] {
        if (!keepOwnText) button->setText(action->text());
        button->setEnabled(action->isEnabled());
    };
    sync();
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(button, &QAbstractButton::clicked, action, [action] {
        if (action->isEnabled()) action->trigger();
    });
}

void TSForm::ApplyLanguageFont(const QFont& font)
{
    const QList<QWidget*> widgets = findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w) ||
              qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)))
            continue;
        QFont f = w->font();
        f.setFamily(mapFontFamily(font.family()));
        w->setFont(f);
    }
}

void TSForm::keyPressEvent(QKeyEvent* e)
{
    // A screen closes on Esc only through its own close action, and Enter that a control left
    // unused (a grid, a combo box) presses no button: a focused button handles Enter itself.
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: e->accept(); return;
    default: QDialog::keyPressEvent(e);
    }
}

void TSForm::setVisible(bool visible)
{
    const bool handBack = !visible && isVisible() && isActiveWindow() && parentWidget();
    QDialog::setVisible(visible);
    if (!handBack) return;
    QWidget* opener = parentWidget()->window();
    // Not past a modal form still open above the opener: that one keeps the keyboard.
    const QWidget* modal = QApplication::activeModalWidget();
    if (opener->isVisible() && (!modal || modal == opener)) opener->activateWindow();
}

void TSForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_placed) return;
    m_placed = true;
    const QScreen* s = screen();
    // A window that fills the screen lies where setMaximised put it.
    if (!s || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
    const QRect room = s->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(room.center());
    // Wholly on the screen, whoever asked for another place.
    frame.moveRight(qMin(frame.right(), room.right()));
    frame.moveBottom(qMin(frame.bottom(), room.bottom()));
    frame.moveLeft(qMax(frame.left(), room.left()));
    frame.moveTop(qMax(frame.top(), room.top()));
    if (frame.topLeft() != frameGeometry().topLeft()) move(frame.topLeft());
}

bool TSForm::mayLeaveUnsaved(const QString& question, const std::function<bool()>& save)
{
    // Only whether to close: No, the answer that keeps the work, has the focus.
    if (!save) return askYesNo(question, this, /*yesFirst=*/false);
    // Yes, the answer that keeps the work, has the focus: Enter saves; 否 or Esc leaves.
    if (!askYesNo(question, this, /*yesFirst=*/true)) return true;
    return save();
}

void TSForm::reject()
{
    // The program ending with its books closed (replaced, taken over, out of reach for good) can store
    // nothing: it has said so and asked to note what is on the screen, and a question whose yes cannot
    // save would hold its end.
    if (isVisible() && !programEnding() && m_unsavedWork.unsaved && m_unsavedWork.unsaved()) {
        if (!mayLeaveUnsaved(m_unsavedWork.question, m_unsavedWork.save)) return;
        if (!isVisible()) return; // the save closed the screen
    }
    QDialog::reject();
}

void TSForm::Action1LExecute() { showInfo(m_translationPath, this); }

void TSForm::setMaximised()
{
    // Placed over the free area as well as sized to it: where no window manager maximises the
    // window, it stays where it was put, also when it was shown smaller and centred before.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        resize(s->availableGeometry().size());
        move(s->availableGeometry().topLeft());
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TSForm::setPreferredSize(const QSize& size)
{
    // Room for the borders and title bar a window manager puts around the window.
    const QSize frame(16, 48);
    const QScreen* s = QGuiApplication::primaryScreen();
    const QSize room = s ? s->availableGeometry().size() : size + frame;
    if (size.width() + frame.width() <= room.width() && size.height() + frame.height() <= room.height())
        resize(size);
    else
        setMaximised();
}

namespace {
// How many guarded handlers are running: a handler of a dialog that another handler opened runs inside
// that handler's guard, and only the outermost one ends the transaction.
int guardDepth = 0;
} // namespace

bool TSForm::handlerRunning() { return guardDepth > 0; }

namespace {
bool ending = false;
}

bool TSForm::programEnding() { return ending; }
void TSForm::setProgramEnding(bool on) { ending = on; }

void TSForm::acceptStoring(const std::function<bool()>& store)
{
    bool closes = !store;
    if (store && !guard([&] { closes = store(); })) closes = false;
    if (closes) done(Accepted);
}

bool TSForm::guard(const std::function<void()>& work)
{
    try {
        {
            struct Depth {
                Depth() { ++guardDepth; }
                ~Depth() { --guardDepth; }
            } depth;
            work();
        }
        if (guardDepth == 0 && db.isOpen()) db.commit();
        return true;
    } catch (const std::exception& e) {
        try {
            if (db.isOpen()) db.rollback();
        } catch (...) {}
        // The program ending with its books closed has said why nothing more is stored: what a screen does
        // as it closes (its widths) is not a failure to show.
        if (!programEnding()) showFailure(e, this);
    }
    return false;
}
