/*
 * Window owns a Frame (its QMainWindow), its controls by designer name, its menus and an optional
 * tray icon. create builds the frame, controls and menus, not yet shown; window_load shows the
 * frame and raises on_created, and for a modal window runs a nested event loop that destroy_now
 * quits. Frame passes close, resize, state change and first activation to its owner until
 * forget_owner cuts the link, which destroy_now and the destructor both do before the frame goes.
 * The property accessors check the frame first, so they give empty values once it is gone.
 */
#include "platform/ui/window.h"

#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGroupBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>

#include "platform/events/dispatch.h"
#include "platform/ui/qt_text.h"

namespace hall::ui {

// The Qt window: turns Qt's window events into the console's.
class Frame : public QMainWindow {
 public:
  explicit Frame(Window* owner) : owner_(owner) {}
  void forget_owner() { owner_ = nullptr; }

 protected:
  // An ownerless frame closes as Qt does; for an owned one the answer of query_close_from_user
  // decides, and only destroy_now removes the frame.
  void closeEvent(QCloseEvent* e) override {
    if (owner_ == nullptr) {
      e->accept();
      return;
    }
    bool accept = false;
    owner_->query_close_from_user(&accept);
    // The window is destroyed by its owner, never by Qt's close.
    e->ignore();
    if (accept) owner_->destroy_now();
  }
  void resizeEvent(QResizeEvent* e) override {
    QMainWindow::resizeEvent(e);
    // created_ holds back the resizes that reach the frame before window_load has shown it, so the
    // first layout raises no on_resized.
    if (owner_ != nullptr && owner_->created_) fire(owner_->on_resized);
  }
  void changeEvent(QEvent* e) override {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && owner_ != nullptr && owner_->created_) {
      fire(owner_->on_resized);
    }
  }
  bool event(QEvent* e) override {
    // Only the first activation raises on_first_activated; window_load may set first_activated_
    // itself while a modal dialog blocks activation.
    if (e->type() == QEvent::WindowActivate && owner_ != nullptr && owner_->created_ &&
        !owner_->first_activated_) {
      owner_->first_activated_ = true;
      fire(owner_->on_first_activated);
    }
    return QMainWindow::event(e);
  }

 private:
  Window* owner_;
};

// QPointer members read null once Qt deletes the object, so the checks on frame and tray stay
// valid after such a deletion.
struct Window::Impl {
  QPointer<Frame> frame;
  QPointer<QSystemTrayIcon> tray;
  // Set only while a modal window_load runs its loop; destroy_now quits it.
  QEventLoop* modal_loop = nullptr;
};

namespace {

std::shared_ptr<Control> make_control(Kind kind, const std::string& name) {
  // Some classes serve two kinds: PushButton and ImageButton both make a Button, TabControl and
  // AdvancedTabControl a TabControl.
  switch (kind) {
    case Kind::ListView: return std::make_shared<ListView>(kind, name);
    case Kind::EditBox: return std::make_shared<EditBox>(kind, name);
    case Kind::PushButton:
    case Kind::ImageButton: return std::make_shared<Button>(kind, name);
    case Kind::CheckBox:
    case Kind::RadioButton: return std::make_shared<CheckBox>(kind, name);
    case Kind::ComboBox: return std::make_shared<ComboBox>(kind, name);
    case Kind::Slider:
    case Kind::ProgressBar: return std::make_shared<Slider>(kind, name);
    case Kind::TabControl:
    case Kind::AdvancedTabControl: return std::make_shared<TabControl>(kind, name);
    case Kind::TransparentLabel:
    case Kind::GroupBox: return std::make_shared<Label>(kind, name);
    case Kind::PictureBox:
    case Kind::Canvas: return std::make_shared<PictureBox>(kind, name);
    case Kind::DateBox: return std::make_shared<DateBox>(kind, name);
    case Kind::Toolbar: return std::make_shared<Toolbar>(kind, name);
    case Kind::FileDialog: return std::make_shared<FileDialog>(kind, name);
  }
  return nullptr;
}

}  // namespace

Window::Window(const WindowSpec& spec) : name_(spec.name), impl_(std::make_unique<Impl>()) {}

std::shared_ptr<Window> Window::create(const WindowSpec& spec) {
  ensure_app();
  std::shared_ptr<Window> w(new Window(spec));
  w->build(spec);
  return w;
}

void Window::build(const WindowSpec& spec) {
  auto* frame = new Frame(this);
  impl_->frame = frame;
  frame->setObjectName(qname(spec.name));
  frame->setWindowTitle(qs(spec.caption));
  auto* client = new QWidget(frame);
  client->setObjectName(QStringLiteral("client"));
  frame->setCentralWidget(client);

  for (const MenuSpec& m : spec.menus) {
    auto menu = std::make_unique<Menu>(m, frame);
    if (m.in_bar) frame->menuBar()->addMenu(menu->qt_menu());
    menus_[m.name] = std::move(menu);
  }

  std::map<std::string, QButtonGroup*> radio_groups;
  int unnamed = 0;
  // Built in table order, so a parent must come before its children: a tab control's child goes on
  // page cs.page, another control's child into that control's widget, and an unknown parent or a
  // missing page leaves the client area as parent.
  for (const ControlSpec& cs : spec.controls) {
    QWidget* parent = client;
    if (!cs.parent.empty()) {
      auto it = controls_.find(cs.parent);
      if (it != controls_.end()) {
        if (auto* tabs = dynamic_cast<TabControl*>(it->second.get())) {
          if (QWidget* page = tabs->page_widget(cs.page)) parent = page;
        } else if (it->second->qt_widget() != nullptr) {
          parent = it->second->qt_widget();
        }
      }
    }
    std::shared_ptr<Control> c = make_control(cs.kind, cs.name);
    QWidget* w = c->make_widget(cs, parent);
    c->attach(w);
    w->setGeometry(cs.left, cs.top, cs.width, cs.height);
    if (cs.flags & kDisabled) w->setEnabled(false);
    if (cs.flags & kHidden) w->hide();
    if (cs.kind == Kind::RadioButton) {
      // Radio buttons with the same group string share one exclusive QButtonGroup, made on first
      // use; all buttons with an empty group share one too.
      QButtonGroup*& g = radio_groups[cs.group];
      if (g == nullptr) {
        g = new QButtonGroup(frame);
        g->setExclusive(true);
      }
      g->addButton(static_cast<QAbstractButton*>(w));
    }
    // Static labels may go without a name; they are never looked up.
    std::string key = cs.name.empty() ? "\x01label" + std::to_string(unnamed++) : cs.name;
    // Unnamed controls get keys from a running count, so several unnamed labels do not overwrite
    // one another here; a repeated designer name replaces the earlier control.
    controls_[key] = std::move(c);
  }
  frame->move(spec.left, spec.top);
  frame->resize(spec.width, spec.height);
}

Window::~Window() {
  // The Qt window lives on the user-interface thread; a worker that drops
  // the last handle waits there for the teardown, so no event of the frame
  // can reach a Window that is gone.
  run_read([this] {
    for (auto& [name, c] : controls_) c->detach();
    if (impl_->frame) {
      impl_->frame->forget_owner();
      delete impl_->frame.data();
    }
  });
}

Control* Window::find(std::string_view n) const {
  auto it = controls_.find(n);
  return it == controls_.end() ? nullptr : it->second.get();
}

std::vector<Control*> Window::controls() const {
  std::vector<Control*> all;
  for (const auto& [name, c] : controls_) all.push_back(c.get());
  return all;
}

Menu& Window::menu(std::string_view n) const {
  auto it = menus_.find(n);
  // Unlike find, a missing name throws, so menu_popup and tray_menu_popup throw for an unknown
  // menu.
  if (it == menus_.end()) throw std::out_of_range("no menu " + std::string(n) + " in " + name_);
  return *it->second;
}

QWidget* Window::qt_widget() const { return impl_->frame.data(); }

Text Window::caption() const { return impl_->frame ? tx(impl_->frame->windowTitle()) : Text(); }
void Window::set_caption(const Text& t) {
  if (impl_->frame) impl_->frame->setWindowTitle(qs(t));
}

bool Window::visible() const { return impl_->frame && impl_->frame->isVisible(); }

void Window::set_visible(bool v) {
  Frame* f = impl_->frame;
  if (f == nullptr) return;
  if (v) {
    f->show();
    return;
  }
  // Hidden into a tray that cannot show, the window would be unreachable.
  if (impl_->tray && !QSystemTrayIcon::isSystemTrayAvailable()) {
    if (!f->isMinimized()) f->showMinimized();
    return;
  }
  f->hide();
}

bool Window::disabled() const { return impl_->frame && !impl_->frame->isEnabled(); }
void Window::set_disabled(bool d) {
  if (impl_->frame) impl_->frame->setEnabled(!d);
}
int Window::left() const { return impl_->frame ? impl_->frame->x() : 0; }
int Window::top() const { return impl_->frame ? impl_->frame->y() : 0; }
int Window::width() const { return impl_->frame ? impl_->frame->width() : 0; }
int Window::height() const { return impl_->frame ? impl_->frame->height() : 0; }
void Window::move(int l, int t) {
  if (impl_->frame) impl_->frame->move(l, t);
}
void Window::resize(int w, int h) {
  if (impl_->frame) impl_->frame->resize(w, h);
}

int Window::window_state() const {
  if (!impl_->frame) return kNormal;
  Qt::WindowStates s = impl_->frame->windowState();
  if (s & Qt::WindowMinimized) return kMinimised;
  if (s & Qt::WindowMaximized) return kMaximised;
  return kNormal;
}

void Window::set_window_state(int state) {
  Frame* f = impl_->frame;
  if (f == nullptr) return;
  // Clears only the minimised and maximised bits, keeping any others, then sets the one asked for:
  // kMaximised (1) sets WindowMaximized, while kNormal or any other value leaves both clear.
  Qt::WindowStates s = f->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == kMinimised) s |= Qt::WindowMinimized;
  if (state == kMaximised) s |= Qt::WindowMaximized;
  f->setWindowState(s);
  if (state == kNormal && f->isVisible()) {
    f->raise();
    f->activateWindow();
  }
}

void Window::set_icon(const Bytes& picture) {
  QPixmap pm;
  pm.loadFromData(reinterpret_cast<const uchar*>(picture.data()), uint(picture.size()));
  // Bytes that are no picture leave pm null, and the icon stays as it was.
  if (impl_->frame && !pm.isNull()) impl_->frame->setWindowIcon(QIcon(pm));
}

// Accepts when there is no handler. While a handler holds the thread, the close is refused for now
// and the question delivered again later, where a nonzero answer destroys the window unless it is
// already destroyed or the handler was cleared. Otherwise the handler runs through deliver and its
// answer is read once deliver returns; 0 refuses.
void Window::query_close_from_user(bool* accept) {
  *accept = true;
  if (!on_query_close) return;
  if (handler_running()) {
    // A handler holds the thread: ask once it has returned.
    *accept = false;
    std::weak_ptr<Window> weak = weak_from_this();
    hall::deliver([weak] {
      auto w = weak.lock();
      if (w && !w->destroyed_ && w->on_query_close && w->on_query_close() != 0) w->destroy_now();
    });
    return;
  }
  auto handler = on_query_close;
  int answer = 1;
  hall::deliver([&answer, handler] { answer = handler(); });
  *accept = answer != 0;
}

// Runs at most once. keep holds the Window until on_destroyed has returned, even if a handler
// drops the last other handle. The frame is cut from its owner, hidden and deleted later rather
// than at once, since this can run inside the frame's own closeEvent; then any modal loop is quit
// and on_destroyed raised.
void Window::destroy_now() {
  if (destroyed_) return;
  destroyed_ = true;
  auto keep = shared_from_this();
  for (auto& [name, c] : controls_) c->detach();
  for (auto& [name, m] : menus_) m->detach();
  if (impl_->tray) impl_->tray->hide();
  if (impl_->frame) {
    impl_->frame->forget_owner();
    impl_->frame->hide();
    impl_->frame->deleteLater();
    impl_->frame = nullptr;
  }
  if (impl_->modal_loop != nullptr) impl_->modal_loop->quit();
  fire(on_destroyed);
}

// A null or destroyed window is ignored; one already loaded is only brought forward.
void window_load(const std::shared_ptr<Window>& w, bool modal) {
  if (!w || w->destroyed_) return;
  Frame* f = w->impl_->frame;
  if (w->loaded_) {
    f->show();
    f->raise();
    f->activateWindow();
    return;
  }
  std::shared_ptr<Window> keep = w;  // alive until a modal run ends
  w->loaded_ = true;
  w->modal_ = modal;
  if (modal) f->setWindowModality(Qt::ApplicationModal);
  f->show();
  f->activateWindow();
  w->created_ = true;
  if (!modal) {
    fire(w->on_created);
    // A window shown while a modal dialog is open cannot be activated until
    // that dialog closes, and may never be: what waits for its first
    // activation (a popup's slide) runs now all the same.
    if (QApplication::activeModalWidget() != nullptr) {
      std::weak_ptr<Window> weak = w;
      // The zero-delay timer runs once control returns to the event loop; the weak pointer and the
      // checks skip it if the window was destroyed or activated meanwhile.
      QTimer::singleShot(0, f, [weak] {
        std::shared_ptr<Window> shown = weak.lock();
        if (!shown || shown->destroyed_ || shown->first_activated_) return;
        shown->first_activated_ = true;
        fire(shown->on_first_activated);
      });
    }
    return;
  }
  ModalScope scope;  // the opener waits; everything else goes on
  fire(w->on_created);
  // on_created may already have destroyed the window; no loop starts then, since nothing would
  // quit it.
  if (w->destroyed_) return;
  QEventLoop loop;
  w->impl_->modal_loop = &loop;
  // Runs until destroy_now quits it; modal_loop points at this stack loop only during exec.
  loop.exec();
  w->impl_->modal_loop = nullptr;
}

void window_destroy(Window& w) { w.destroy_now(); }

void Window::menu_popup(std::string_view name, int x, int y) {
  if (destroyed_) return;
  menu(name).popup(x, y);
}

void Window::tray_icon_set(const Bytes& icon, const Text& tip) {
  Frame* f = impl_->frame;
  // Empty bytes remove the icon even after the frame is gone. Showing one needs the frame, which
  // parents the tray and is the context of its connection, so the connection ends with the frame.
  if (icon.empty()) {
    if (impl_->tray) {
      impl_->tray->hide();
      impl_->tray->deleteLater();
      impl_->tray = nullptr;
    }
    return;
  }
  if (f == nullptr) return;
  if (!impl_->tray) {
    impl_->tray = new QSystemTrayIcon(f);
    QObject::connect(impl_->tray, &QSystemTrayIcon::activated, f,
                     [this](QSystemTrayIcon::ActivationReason r) {
                       switch (r) {
                         case QSystemTrayIcon::Trigger: tray_activated(kTrayClick); break;
                         case QSystemTrayIcon::DoubleClick: tray_activated(kTrayDoubleClick); break;
                         case QSystemTrayIcon::Context: tray_activated(kTrayRightClick); break;
                         case QSystemTrayIcon::MiddleClick: tray_activated(kTrayMiddleClick); break;
                         default: break;
                       }
                     });
  }
  QPixmap pm;
  pm.loadFromData(reinterpret_cast<const uchar*>(icon.data()), uint(icon.size()));
  // Bytes that are no picture fall back to the window icon from set_icon.
  impl_->tray->setIcon(pm.isNull() ? f->windowIcon() : QIcon(pm));
  impl_->tray->setToolTip(qs(tip));
  impl_->tray->show();
}

void Window::tray_activated(int type) {
  if (!on_tray_event) return;
  auto handler = on_tray_event;
  fire([handler, type] { handler(type); });
}

void Window::tray_menu_popup(std::string_view name) {
  if (destroyed_) return;
  QPoint at = QCursor::pos();
  // The menu opens at the tray icon's centre when the platform gives it a valid geometry,
  // otherwise at the mouse pointer.
  if (impl_->tray && impl_->tray->geometry().isValid()) at = impl_->tray->geometry().center();
  menu(name).popup(at.x(), at.y());
}

bool Window::tray_icon_shown() const { return impl_->tray && impl_->tray->isVisible(); }
Text Window::tray_tip() const { return impl_->tray ? tx(impl_->tray->toolTip()) : Text(); }

int mouse_x() { return QCursor::pos().x(); }
int mouse_y() { return QCursor::pos().y(); }

int screen_width() {
  // An application must exist before primaryScreen is asked; with no screen the size reads 0.
  ensure_app();
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 0;
}

int screen_height() {
  ensure_app();
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 0;
}

}  // namespace hall::ui
