// Acts on the next modal window a test brings up, and stops with the test: it is an object of
// the test's scope, so no callback outlives the test that set it up.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

class ModalWatch final {
public:
    // Runs `act` once on the first visible modal window. After `timeoutMs` without one it gives
    // up and closes any modal window it finds, so a fault cannot hang the test program.
    explicit ModalWatch(std::function<void(QWidget*)> act, int timeoutMs = 5000)
        : m_act(std::move(act))
        , m_deadline(timeoutMs)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Poll(); });
        m_timer.start(10);
    }
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    bool Acted() const { return m_acted; }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->isVisible()) {
            m_timer.stop();
            m_acted = true;
            m_act(modal);
            return;
        }
        if (!m_deadline.hasExpired())
            return;
        m_timer.stop();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowModality() != Qt::NonModal)
                window->close();
    }

    std::function<void(QWidget*)> m_act;
    QDeadlineTimer m_deadline;
    bool m_acted = false;
    QTimer m_timer; // last, so it stops before the rest goes
};
