#include "gui/spectrogram/spectrogram_commands.hpp"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/messenger.hpp"
#include "display/workstation.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/spectrogram/spectrogram_window.hpp"

namespace kro {

SpectrogramCommands::SpectrogramCommands(MainFrame& frame, Workstation& workstation) : frame_(frame), ws_(workstation) {}

void SpectrogramCommands::install() {
    frame_.dispatcher().register_handler(Receiver::Waveform, kSpectrogramCommand, [this] { show_spectrogram(); });
    frame_.update_command_states();
}

void SpectrogramCommands::show_spectrogram() {
    TracePane* pane = frame_.waveforms().main_pane();
    if (!pane) {
        Messenger& m = *ws_.context.messenger;
        m.beep();
        m.status_text(frame_.waveforms().panes().empty()
                          ? "No panes are shown: choose channels with \"Select...\" first"
                          : "No current pane: click the title strip of a pane to make it current");
        return;
    }
    if (!window_) {
        // A child window of the frame beside the others (maximized, as the
        // area does, while the window before it was; else over the lower
        // two thirds, the panes in sight above it); closing it only hides it.
        window_ = new SpectrogramWindow;
        QMdiArea* area = frame_.mdi_area();
        sub_ = area->addSubWindow(window_);
        sub_->setAttribute(Qt::WA_DeleteOnClose, false);
        const QRect r = area->viewport()->rect();
        sub_->setGeometry(r.width() / 10, r.height() / 3, r.width() * 4 / 5, r.height() * 2 / 3);
    }
    sub_->showNormal();
    sub_->raise();
    window_->show_pane(*pane);
}

}  // namespace kro
