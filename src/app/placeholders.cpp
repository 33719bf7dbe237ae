/*
 * Builds a small window, kept on top, that says a screen is not built yet and offers the caller's
 * extra buttons above RETURN. RETURN and the window's own close control both end in closeEvent,
 * which runs the caller's callback; Qt then deletes the window.
 */
#include "app/placeholders.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "services/station.h"

namespace {

class PlaceholderWindow : public QWidget {
 public:
  PlaceholderWindow(QWidget* opener, std::function<void()> onClose)
      : QWidget(opener, Qt::Window | Qt::WindowStaysOnTopHint), onClose_(std::move(onClose)) {
    setAttribute(Qt::WA_DeleteOnClose);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (onClose_) {
      // The callback is moved to a local and the member emptied before the call, so a second close
      // event, even one raised by the callback itself, finds nothing to run.
      auto done = std::move(onClose_);
      onClose_ = {};
      done();
    }
    event->accept();
  }

 private:
  std::function<void()> onClose_;
};

}  // namespace

QString Placeholder_Caption(const QString& screenName) {
  return screenName + QStringLiteral(" - NOT BUILT YET");
}

QWidget* Show_Placeholder(Station&, QWidget* opener, const QString& screenName,
                          const std::vector<PlaceholderButton>& buttons,
                          const std::function<void()>& onClose) {
  auto* window = new PlaceholderWindow(opener, onClose);
  window->setObjectName(QStringLiteral("placeholder"));
  window->setWindowTitle(Placeholder_Caption(screenName));
  auto* layout = new QVBoxLayout(window);
  auto* label =
      new QLabel(QStringLiteral("The screen \"%1\" is not built yet.").arg(screenName), window);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
  layout->addWidget(label);
  for (const PlaceholderButton& b : buttons) {
    auto* button = new QPushButton(b.caption, window);
    button->setMinimumHeight(60);
    // The action is copied into the lambda because `buttons` belongs to the caller and may be gone
    // by the time of a click. An empty action makes the button do nothing.
    QObject::connect(button, &QPushButton::clicked, window, [action = b.action] {
      if (action) action();
    });
    layout->addWidget(button);
  }
  auto* back = new QPushButton(QStringLiteral("RETURN"), window);
  back->setObjectName(QStringLiteral("RETURN"));
  back->setMinimumHeight(60);
  QObject::connect(back, &QPushButton::clicked, window, &QWidget::close);
  layout->addWidget(back);
  window->resize(480, 240);
  window->show();
  window->raise();
  return window;
}
