// Only the building and the behaviour of a Qt dialog made from a dialog template.
#include "platform/qt/qt_dialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEvent>
#include <QEventLoop>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QString>
#include <QVariant>
#include <QWindow>

#include "platform/common/window.h"
#include "platform/qt/qt_dialog_units.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_icon.h"
#include "platform/qt/qt_static_text.h"
#include "res/resource.h"

namespace platform::qt {
namespace {

// The style bits of the templates that change what Qt shows, by their Win32 names.
constexpr unsigned long WS_CAPTION = 0x00C00000;
constexpr unsigned long WS_SYSMENU = 0x00080000;
constexpr unsigned long WS_TABSTOP = 0x00010000;
constexpr unsigned long WS_EX_APPWINDOW = 0x00040000;
constexpr unsigned long SS_TYPEMASK = 0x0000001F;
constexpr unsigned long SS_SIMPLE = 0x0000000B;
constexpr unsigned long SS_LEFTNOWORDWRAP = 0x0000000C;
constexpr unsigned long SS_SUNKEN = 0x00001000;

constexpr int kIconSize = 32;

// A window of its own on the task bar for an application window, else a dialog; a title
// bar and a close box as the style asks, and nothing to minimise or maximise it with, as a
// dialog with a modal frame has none.
Qt::WindowFlags FlagsOf(const resources::DialogTemplate& layout) {
  Qt::WindowFlags flags = (layout.exStyle & WS_EX_APPWINDOW) != 0 ? Qt::Window : Qt::Dialog;
  flags |= Qt::CustomizeWindowHint;
  if ((layout.style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
  if ((layout.style & WS_SYSMENU) != 0)
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  return flags;
}

// Every static text wraps its lines but the two kinds that never do.
bool WrapsText(unsigned long style) {
  const unsigned long type = style & SS_TYPEMASK;
  return type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP;
}

}  // namespace

TemplateDialog::TemplateDialog(const resources::DialogTemplate& layout, CDialog& dialog,
                               QWidget* owner)
    : QDialog(nullptr, FlagsOf(layout)), dialog_(dialog) {
  HWND window = dialog.GetSafeHwnd();
  setWindowTitle(QString::fromUtf8(layout.caption));
  setFont(DialogFont(layout.fontName, layout.fontPointSize));
  const DialogBaseUnits units = BaseUnitsOf(font());
  const QSize client = ToPixels(units, 0, 0, layout.width, layout.height).size();
  setFixedSize(client);
  window->width = client.width();
  window->height = client.height();
  window->systemMenu.items.push_back({MF_STRING, kCloseCommand, "&Close\tAlt+F4"});

  for (std::size_t at = 0; at < layout.controlCount; ++at) {
    const resources::ControlTemplate& control = layout.controls[at];
    QWidget* widget = MakeControl(control);
    widget->setGeometry(ToPixels(units, control.x, control.y, control.width, control.height));
    if ((control.style & WS_TABSTOP) != 0 && firstTabStop_ == nullptr) firstTabStop_ = widget;
  }

  installEventFilter(this);
  auto* systemMenuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
  connect(systemMenuKey, &QShortcut::activated, this,
          [this] { ShowSystemMenu(mapToGlobal(QPoint(0, 0))); });

  if (owner != nullptr) {
    winId();
    windowHandle()->setTransientParent(owner->windowHandle());
    move(owner->geometry().center() - QPoint(client.width() / 2, client.height() / 2));
    setWindowModality(Qt::WindowModal);
  }
}

// A loop of its own rather than exec(), which would block every other window.
void TemplateDialog::RunUntilFinished() {
  QEventLoop loop;
  connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  show();
  loop.exec();
}

QWidget* TemplateDialog::MakeControl(const resources::ControlTemplate& control) {
  const QString text = QString::fromUtf8(control.text);
  // Controls without an id are never addressed, so only those with one have a window.
  HWND window = control.id == IDC_STATIC
                    ? nullptr
                    : AddControl(dialog_.GetSafeHwnd(), control.id, control.text);
  const bool tabStop = (control.style & WS_TABSTOP) != 0;
  QWidget* widget = nullptr;
  switch (control.kind) {
    case resources::ControlKind::DefaultButton:
    case resources::ControlKind::Button: {
      auto* button = new QPushButton(text, this);
      button->setDefault(control.kind == resources::ControlKind::DefaultButton);
      const UINT id = static_cast<UINT>(control.id);
      connect(button, &QPushButton::clicked, this, [this, id] { dialog_.PressButton(id); });
      button->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
      widget = button;
      break;
    }
    case resources::ControlKind::Edit: {
      auto* edit = new QLineEdit(text, this);
      // The program's edit box takes a path, which a Windows path buffer must hold.
      edit->setMaxLength(MAX_PATH - 1);
      connect(edit, &QLineEdit::textEdited, this,
              [window](const QString& typed) { window->text = typed.toStdString(); });
      edit->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
      widget = edit;
      break;
    }
    case resources::ControlKind::Text:
      widget =
          new StaticText(text, WrapsText(control.style), (control.style & SS_SUNKEN) != 0, this);
      break;
    case resources::ControlKind::Icon: {
      auto* icon = new QLabel(this);
      icon->setPixmap(IconFor(LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(control.iconId)))
                          .pixmap(kIconSize, kIconSize));
      widget = icon;
      break;
    }
  }
  if (window != nullptr) controls_[control.id] = widget;
  widget->installEventFilter(this);
  return widget;
}

QWidget* TemplateDialog::Control(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void TemplateDialog::ShowText(HWND window) {
  const QString text = QString::fromStdString(window->text);
  if (window->isDialog) {
    setWindowTitle(text);
    return;
  }
  QWidget* widget = Control(window->id);
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(text);
    // A Windows edit box shows a new text from its start.
    edit->setCursorPosition(0);
  } else if (auto* staticText = dynamic_cast<StaticText*>(widget)) {
    staticText->setText(text);
  }
}

void TemplateDialog::ShowEnabled(HWND window) {
  if (window->isDialog) {
    takesInput_ = window->enabled;
    return;
  }
  if (QWidget* widget = Control(window->id)) widget->setEnabled(window->enabled);
}

// What a disabled dialog does not take: the pointer's presses, the keys and the wheel,
// at the dialog and at each of its controls.
bool TemplateDialog::eventFilter(QObject* watched, QEvent* event) {
  if (!takesInput_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TemplateDialog::ShowIcons() {
  const HWND window = dialog_.GetSafeHwnd();
  setWindowIcon(IconFor(window->bigIcon != nullptr ? window->bigIcon : window->smallIcon));
}

void TemplateDialog::FocusFirstTabStop() {
  if (firstTabStop_ != nullptr) firstTabStop_->setFocus(Qt::TabFocusReason);
}

void TemplateDialog::Finish() { done(dialog_.Result() == IDOK ? Accepted : Rejected); }

bool TemplateDialog::CanCancel() const {
  return Control(IDCANCEL) == nullptr ||
         IsWindowEnabled(GetDlgItem(dialog_.GetSafeHwnd(), IDCANCEL)) != FALSE;
}

void TemplateDialog::reject() {
  if (CanCancel()) dialog_.PressButton(static_cast<UINT>(IDCANCEL));
}

// A close request that arrives while the run pumps events was made mid-run, when Windows
// would not yet have seen it; it is dropped rather than ending the dialog under the run.
void TemplateDialog::closeEvent(QCloseEvent* event) {
  if (Pumping()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TemplateDialog::contextMenuEvent(QContextMenuEvent* event) {
  ShowSystemMenu(event->globalPos());
}

void TemplateDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) dialog_.GetSafeHwnd()->iconic = isMinimized();
  QDialog::changeEvent(event);
}

void TemplateDialog::ShowSystemMenu(const QPoint& at) {
  QMenu menu(this);
  for (const MenuItem& item : dialog_.GetSafeHwnd()->systemMenu.items) {
    if ((item.flags & MF_SEPARATOR) != 0) {
      menu.addSeparator();
    } else {
      menu.addAction(QString::fromStdString(item.text))
          ->setData(QVariant::fromValue(static_cast<qulonglong>(item.id)));
    }
  }
  const QAction* chosen = menu.exec(at);
  if (chosen == nullptr) return;
  const auto command = static_cast<UINT>(chosen->data().toULongLong());
  dialog_.OnSysCommand(command, 0);
  // What the system itself does for its own item, once the dialog has had its say.
  if ((command & SC_COMMAND_MASK) == kCloseCommand) close();
}

}  // namespace platform::qt
