#include "ui/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace vormelle::ui {

namespace {

    // The value control a wheel turn over `widget` would change: the widget itself or the control it is part of
    // (a spin box's text field). Scroll bars are what the wheel is for.
    QWidget* value_control(QWidget* widget)
    {
        for (QWidget* at = widget; at; at = at->parentWidget()) {
            if (qobject_cast<QScrollBar*>(at) || qobject_cast<QAbstractScrollArea*>(at))
                return nullptr;
            if (qobject_cast<QAbstractSpinBox*>(at) || qobject_cast<QComboBox*>(at)
                || qobject_cast<QAbstractSlider*>(at))
                return at;
            if (at->isWindow())
                return nullptr;
        }
        return nullptr;
    }

    bool has_keyboard_focus(const QWidget* control)
    {
        const QWidget* focused = QApplication::focusWidget();
        return focused && (focused == control || control->isAncestorOf(focused));
    }

    class WheelGuard final : public QObject {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::Wheel || !watched->isWidgetType())
                return false;
            QWidget* control = value_control(static_cast<QWidget*>(watched));
            if (!control || has_keyboard_focus(control))
                return false;
            // Handed to the scrolling area the control sits in, so the page goes on scrolling under the pointer.
            for (QWidget* at = control->parentWidget(); at; at = at->parentWidget()) {
                if (auto* area = qobject_cast<QAbstractScrollArea*>(at)) {
                    auto* wheel = static_cast<QWheelEvent*>(event);
                    QWheelEvent forwarded(area->viewport()->mapFromGlobal(wheel->globalPosition()),
                        wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                        wheel->modifiers(), wheel->phase(), wheel->inverted());
                    QCoreApplication::sendEvent(area->viewport(), &forwarded);
                    break;
                }
            }
            return true;
        }
    };

} // namespace

void install_wheel_guard(QApplication& application)
{
    static WheelGuard* installed = nullptr;
    if (installed)
        return;
    installed = new WheelGuard(&application);
    application.installEventFilter(installed);
}

} // namespace vormelle::ui
