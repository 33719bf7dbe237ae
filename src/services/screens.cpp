/*
 * Opens screens by name through the station's registry and falls back to a placeholder window when
 * the name is unregistered. Windows are found again by scanning the application's top-level
 * widgets for dynamic properties: one holds the placeholder's screen name, the other the address
 * of the owning station. No separate list of open windows is kept, so a station screen must be
 * marked before the station lookups can find it.
 */
#include "services/screens.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "services/station.h"

namespace {

const char* const kScreenProperty = "screenName";
const char* const kStationProperty = "station";

// Remembers the widgets that opened it and enables them again on closing. The pointers are guarded
// because an opener added later is not its parent and may be destroyed while the placeholder is
// still open.
class PlaceholderWindow : public QWidget {
 public:
  explicit PlaceholderWindow(QWidget* opener)
      : QWidget(opener, Qt::Window | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    addOpener(opener);
  }
  // A screen that opens the placeholder while it is open already waits for it too.
  void addOpener(QWidget* opener) {
    if (opener) openers_ << opener;
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Deletion on close is deferred, so the closing window can still be among the top-level
    // widgets; with its name cleared, OpenPlaceholder no longer matches it.
    setProperty(kScreenProperty, QVariant());  // the next opening makes a new one
    for (const QPointer<QWidget>& opener : openers_)
      if (opener) opener->setEnabled(true);
    event->accept();
  }

 private:
  QList<QPointer<QWidget>> openers_;
};

PlaceholderWindow* OpenPlaceholder(const QString& screenName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->property(kScreenProperty).toString() == screenName)
      return static_cast<PlaceholderWindow*>(w);
  return nullptr;
}

// In front now, and again once the click or menu that opened it has finished (a window
// system may raise the opener when its event ends).
void BringToFront(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
  // The window is the timer's context object, so the call is dropped if the window is destroyed
  // first.
  QTimer::singleShot(0, window, [window] {
    window->raise();
    window->activateWindow();
  });
}

}  // namespace

// The first visible top-level window of `screen`'s class (of station `st` when given),
// brought to the front; null when there is none.
QWidget* raiseOpenWindow(const QMetaObject& screen, Station* st) {
  // Hidden windows are skipped, and a null station accepts a window of any station.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->metaObject()->inherits(&screen) && w->isVisible() &&
        (!st || Is_Station_Screen(*w, *st))) {
      w->raise();
      w->activateWindow();
      return w;
    }
  return nullptr;
}

bool Raise_Open_Window(const QMetaObject& screen) {
  return raiseOpenWindow(screen, nullptr) != nullptr;
}

void Mark_Station_Screen(QWidget& screen, Station& st) {
  screen.setProperty(kStationProperty, QVariant::fromValue(static_cast<void*>(&st)));
}

bool Is_Station_Screen(const QWidget& screen, Station& st) {
  // An unmarked screen yields a null pointer here, which never equals the address of a station.
  return screen.property(kStationProperty).value<void*>() == static_cast<void*>(&st);
}

QWidget* Raise_Station_Screen(Station& st, const QMetaObject& screen) {
  return raiseOpenWindow(screen, &st);
}

bool Open_Screen(Station& st, const QString& name, QWidget* opener) {
  if (const ScreenRegistry::Opener* open = st.screens.find(name)) {
    (*open)(st, opener);
    return true;
  }
  Show_Placeholder(st, opener, name);
  return false;
}

QString Placeholder_Caption(const QString& screenName) {
  return screenName + QStringLiteral(" - NOT BUILT YET");
}

QWidget* Show_Placeholder(Station&, QWidget* opener, const QString& screenName,
                          const std::vector<PlaceholderButton>& buttons) {
  if (PlaceholderWindow* open = OpenPlaceholder(screenName)) {
    open->addOpener(opener);
    BringToFront(open);
    return open;
  }
  auto* window = new PlaceholderWindow(opener);
  window->setObjectName(QStringLiteral("placeholder"));
  // This is the key OpenPlaceholder searches by; without it a second opening would build another
  // window.
  window->setProperty(kScreenProperty, screenName);
  window->setWindowTitle(Placeholder_Caption(screenName));
  auto* layout = new QVBoxLayout(window);
  auto* label =
      new QLabel(QStringLiteral("The screen \"%1\" is not built yet.").arg(screenName), window);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
  layout->addWidget(label);
  for (const PlaceholderButton& b : buttons) {
    auto* button = new QPushButton(b.caption, window);
    button->setObjectName(b.caption);
    button->setMinimumHeight(60);
    // The action is copied into the connection, since the caller's button list may be gone by the
    // time of the click.
    QObject::connect(button, &QPushButton::clicked, window, [action = b.action] {
      if (action) action();
    });
    layout->addWidget(button);
  }
  auto* back = new QPushButton(QStringLiteral("RETURN"), window);
  back->setObjectName(QStringLiteral("RETURN"));
  back->setMinimumHeight(60);
  // RETURN goes through close() so that closeEvent enables the openers.
  QObject::connect(back, &QPushButton::clicked, window, &QWidget::close);
  layout->addWidget(back);
  window->resize(480, 240);
  BringToFront(window);
  return window;
}
