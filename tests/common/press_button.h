#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

// Presses a button with a mouse press and release sent through the event system, as an
// operator's tap arrives: its click handler runs inside the caller's event loop, so a tap
// can land while another handler of the same window still waits.
inline void pressThroughEvents(QAbstractButton* button) {
  const QPointF at = QRectF(button->rect()).center();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &event);
  }
}
