/*
 * Lays out the frame's status bar: a stretching prompt label, fixed status and clock labels on the
 * right, and seven window buttons placed by hand over the bar, left of the status pane. A
 * one-second timer refreshes the clock and places the buttons again. Resizing and widen_prompt
 * force a fresh placement.
 */
#include "gui/frame/status_bar.hpp"

#include <QApplication>

#include "core/time_format.hpp"
#include "display/command_map.hpp"
#include "gui/widgets/menu_builder.hpp"

namespace kro {

std::optional<int> window_buttons_x(int pane1_left) {
    // For example, pane 1 at x 300 gives 137; at x 200 it gives 37, which is below 70, so the
    // buttons are hidden.
    const int x = pane1_left - 163;
    if (x < 70) return std::nullopt;
    return x;
}

KroStatusBar::KroStatusBar(QWidget* parent, std::function<void(int)> trigger) : QStatusBar(parent) {
    setObjectName("StatusBar");
    setMinimumHeight(25);
    setSizeGripEnabled(false);
    prompt_ = new QLabel(this);
    prompt_->setObjectName("pane0");
    status_ = new QLabel(this);
    status_->setObjectName("Status");
    status_->setFixedWidth(250);
    clock_ = new QLabel(this);
    clock_->setObjectName("time");
    addWidget(prompt_, 1);
    addPermanentWidget(status_);
    addPermanentWidget(clock_);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const int id = kWindowButtonIds[i];
        auto* b = new QToolButton(this);
        b->setObjectName(QString::number(id));
        b->setIcon(command_icon(id));
        b->setToolTip(QString::fromStdString(command_tool_tip(id)));
        b->setStatusTip(QString::fromStdString(command_prompt(id)));
        b->setAutoRaise(false);
        // Stays hidden until place_buttons finds room for it.
        b->hide();
        QObject::connect(b, &QToolButton::clicked, this, [trigger, id] { trigger(id); });
        buttons_[i] = b;
    }
    QObject::connect(&clock_timer_, &QTimer::timeout, this, [this] { update_clock(); });
    clock_timer_.start(1000);
    // Filled at once so the clock is not blank for the first second.
    update_clock();
}

void KroStatusBar::set_prompt(const QString& text) { prompt_->setText(text); }

void KroStatusBar::set_status_text(const QString& text) {
    status_->setText(text == " " ? QString() : text);
    status_->repaint();
}

void KroStatusBar::widen_prompt(bool wide) {
    widened_ = wide;
    status_->setVisible(!wide);
    clock_->setVisible(!wide);
    if (wide)
        for (QToolButton* b : buttons_) b->hide();
    // No placement key is ever -1, so the next placement is not skipped.
    last_x_ = -1;
    if (!wide) place_buttons();
}

void KroStatusBar::place_buttons() {
    if (widened_) return;
    const int pane1_left = status_->geometry().left();
    const std::optional<int> x = window_buttons_x(pane1_left);
    // Hidden maps to -2, so a bar that stays too narrow does nothing on each tick, while -1 stays
    // free to mean "place again".
    const int key = x.value_or(-2);
    if (key == last_x_) return;
    last_x_ = key;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (!x) {
            buttons_[i]->hide();
            continue;
        }
        // The buttons sit side by side, 23 pixels each: starting from x 137, the seven begin at
        // 137, 160, and so on up to 275.
        buttons_[i]->setGeometry(*x + static_cast<int>(i) * 23, 2, 23, std::max(2, height() - 3));
        buttons_[i]->show();
    }
}

void KroStatusBar::update_clock() {
    const QString text = QString::fromStdString(local_clock_text("%X"));
    clock_->setText(text);
    // The clock pane follows its text's width, which can shift pane 1, so the buttons are placed
    // again.
    clock_->setFixedWidth(clock_->fontMetrics().horizontalAdvance(text) + 8);
    place_buttons();
}

void KroStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    // The height may have changed even if x has not, so the cached key is dropped.
    last_x_ = -1;
    place_buttons();
    update();
}

}  // namespace kro
