// The waveform window's commands: their handlers, the tool bar's drop-down
// menus and the window's context menu.

#include "gui/waveform/waveform_window.hpp"

#include <QInputDialog>
#include <algorithm>
#include <map>

#include "core/messenger.hpp"
#include "display/channel_store.hpp"
#include "dsp/conversion_codes.hpp"
#include "dsp/named_filters.hpp"
#include "gui/widgets/menu_builder.hpp"

namespace kro {

namespace {
// These are the ids passed to find_context_menu for the window menu and the amplitude drop-down.
constexpr int kWindowContextMenu = 157;
constexpr int kAmplitudeMenu = 740;
}  // namespace

void WaveformWindow::register_commands() {
    // Every handler here is registered under Receiver::Waveform.
    auto on = [this](int id, std::function<void()> f) { dispatcher_.register_handler(Receiver::Waveform, id, std::move(f)); };
    for (int id : {33015, 33016, 33017, 33018, 33019, 33020, 33021, 33022, 33023, 33056})
        on(id, [this, id] { broadcast(id); });
    on(32771, [this] { redraw(); });
    on(32735, [this] { full_window(); });
    on(606, [this] {
        flags_.draw_waveforms = !flags_.draw_waveforms;
        // apply_flags also sets the 606 check mark and redraws every pane.
        apply_flags(flags_);
    });
    on(32712, [this] {
        // The new mode is the opposite of the current check mark.
        const bool now = !dispatcher_.checked(32712);
        set_pick_mode(now);
    });
    on(32737, [this] {
        // Only command_targets() lose their processed series; other panes keep theirs.
        for (TracePane* p : command_targets()) p->drop_processed();
    });
    on(32704, [this] { edit_filter(); });
    on(33126, [this] { edit_filter(); });
    on(32772, [this] {
        flags_.database_phase_marks = !flags_.database_phase_marks;
        dispatcher_.set_checked(32772, flags_.database_phase_marks);
        // All panes are rebuilt, not just repainted.
        rebuild_panes(panes_);
    });
    on(33080, [this] {
        flags_.system_event_marks = !flags_.system_event_marks;
        dispatcher_.set_checked(33080, flags_.system_event_marks);
        rebuild_panes(panes_);
    });
    on(32774, [this] { align_amplitudes(); });
    on(32775, [this] {
        // Only the main pane is repainted, and only if there is one.
        if (TracePane* p = main_pane()) p->update();
    });
    on(33163, [this] {
        if (TracePane* p = main_pane()) p->update();
    });
    on(33057, [this] { set_time_alignment(!flags_.time_alignment); });
    on(33148, [this] { set_common_cursor(!flags_.common_cursor); });
    on(33184, [this] {
        // The flag and its check mark change, but nothing is redrawn.
        flags_.normalize_amplitude = !flags_.normalize_amplitude;
        dispatcher_.set_checked(33184, flags_.normalize_amplitude);
    });
    on(33135, [this] {
        for (TracePane* p : command_targets()) p->clear_interval();
    });
    on(33169, [this] {
        for (TracePane* p : command_targets()) {
            // Panes without a processed series are skipped.
            if (!p->has_processed()) continue;
            TraceView& v = p->view();
            // Unset processed limits stand in as the raw display limits.
            const Limits processed = v.processed.is_unset() ? displayed_limits(v.raw) : v.processed;
            // Whichever series is on show has its limits aligned to the other one.
            if (v.show_processed) v.raw = aligned_limits(processed, v.raw);
            else v.processed = aligned_limits(v.raw, processed);
            p->redraw_at_current_scale();
        }
    });
    on(33205, [this] {
        for (TracePane* p : command_targets()) p->set_show_processed(true);
    });
    on(33206, [this] {
        for (TracePane* p : command_targets()) p->set_show_processed(false);
    });
    on(33207, [this] {
        for (TracePane* p : panes_)
            if (!p->is_active()) toggle_active(*p);
    });
    on(33208, [this] {
        // set_active is called directly with -1, so main and screen numbers are not handed on as
        // toggle_active would.
        for (TracePane* p : panes_) p->set_active(false, -1);
    });
    for (int id : {33165, 33166, 33203, 33204, 33211})
        on(id, [this, id] { sort_panes(*pane_sort_of_command(id), true); });
    on(33143, [this] {
        // The dialog lambda is invoked at once and only when no choose_list hook is set.
        auto key = hooks_.choose_list ? hooks_.choose_list() : [this]() -> std::optional<std::string> {
            const auto names = channel_list_names(ctx_.user_settings);
            // With no saved lists nothing is asked and nothing is loaded.
            if (names.empty()) return std::nullopt;
            QStringList items;
            for (const auto& n : names) items << QString::fromStdString(n);
            bool ok = false;
            const QString chosen = QInputDialog::getItem(this, "Load list of channels", "List", items, 0, false, &ok);
            if (!ok) return std::nullopt;
            // The name shown is turned back into the settings key.
            return channel_list_key(chosen.toStdString());
        }();
        if (key) load_channel_list(*key);
    });
    on(33144, [this] {
        auto name = hooks_.ask_list_name ? hooks_.ask_list_name() : [this]() -> std::optional<std::string> {
            bool ok = false;
            const QString text = QInputDialog::getText(this, "Save list of channels", "Name", QLineEdit::Normal, {}, &ok);
            if (!ok) return std::nullopt;
            // Surrounding spaces are trimmed; an empty name is still passed on to be saved.
            return text.trimmed().toStdString();
        }();
        if (!name) return;
        // A failed save is reported as an error.
        if (Status s = save_channel_list(*name); !s) ctx_.messenger->error(s.message());
    });
    on(33202, [this] {
        // With no preset, the new pane uses the window stored for the chosen channel.
        if (auto chosen = choose_channel(nullptr, shown_span())) create_pane(chosen->first, chosen->second);
    });
    on(33201, [this] {
        // This acts on the main pane only; with no main pane nothing happens.
        if (TracePane* p = main_pane()) choose_pane_channel(*p);
    });
    on(33209, [this] {
        // The menu is run at the cursor and destroyed afterwards by the unique_ptr.
        if (auto menu = drop_down_menu(33209)) menu->exec(QCursor::pos());
    });
    on(33168, [this] { open_options(); });
    // Commands the panes handle themselves: nothing at window level.
    for (int id : {125, 33112, 33162}) on(id, [] {});
    // 32701 gets a handler only when the select_channels hook exists.
    if (hooks_.select_channels)
        on(32701, [this] {
            // While busy is set, drop_down_menu, edit_filter and construct_filter all refuse to
            // start.
            TracePane::busy = true;
            const bool confirmed = hooks_.select_channels();
            TracePane::busy = false;
            if (confirmed) redraw();
        });
}

std::unique_ptr<QMenu> WaveformWindow::drop_down_menu(int id) {
    // While the panes are busy no menu is built, and callers receive null.
    if (TracePane::busy) return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    MenuCallbacks callbacks;
    callbacks.enabled = [this](int cmd) { return dispatcher_.enabled(Receiver::Waveform, cmd); };
    switch (id) {
        case 33209: {
            // The five orders; chosen here the sort does not write SORTODER.
            for (int cmd : {33165, 33204, 33166, 33203, 33211}) {
                QAction* a = menu->addAction(QString::fromStdString(command_prompt(cmd)));
                // Each order sorts directly with false instead of going through the dispatcher.
                connect(a, &QAction::triggered, this, [this, cmd] { sort_panes(*pane_sort_of_command(cmd), false); });
            }
            return menu;
        }
        case 32733: {
            callbacks.trigger = [this](int cmd) { dispatcher_.dispatch(Receiver::Waveform, cmd); };
            // Entries are dispatched as commands, and each action is then enabled by the command
            // id stored in its data.
            fill_menu(*menu, find_context_menu(kAmplitudeMenu)->entries, callbacks);
            for (QAction* a : menu->actions()) a->setEnabled(callbacks.enabled(a->data().toInt()));
            return menu;
        }
        case 32704: {
            // The filter page, the conversions (run directly on the active
            // panes) and the stored filters.
            connect(menu->addAction("Filter wizard"), &QAction::triggered, this, [this] { edit_filter(); });
            connect(menu->addAction("Filter constructor"), &QAction::triggered, this, [this] { construct_filter(); });
            const std::pair<QString, int> conversions[] = {
                {"Recalc in velocity", kPzVelocity},
                {QString::fromStdString(command_prompt(33137)), kPzDisplacement},
                {QString::fromStdString(command_prompt(33138)), kPzWwsssp},
                {QString::fromStdString(command_prompt(33142)), kPzWwsslp},
                {QString::fromStdString(command_prompt(33141)), kPzLpsro},
                {QString::fromStdString(command_prompt(33140)), kPzWoodAnderson},
                {QString::fromStdString(command_prompt(33139)), kPzKirnos},
                {QString::fromUtf8("Simulation of ВЭГИК-0.7"), kPzVegik}};
            for (const auto& [text, code] : conversions) {
                QAction* a = menu->addAction(text);
                // Without a convert hook the conversions are listed but disabled.
                a->setEnabled(static_cast<bool>(hooks_.convert));
                connect(a, &QAction::triggered, this, [this, code] { hooks_.convert(code); });
            }
            // The stored filters are listed by name and applied to the command targets through
            // apply_named_filter.
            for (const auto& name : named_filters(ctx_.user_settings)) {
                QAction* a = menu->addAction(QString::fromStdString(name));
                connect(a, &QAction::triggered, this, [this, name] { apply_named_filter(name); });
            }
            return menu;
        }
        case 33145: {
            // Without a formula_menu hook there is no menu, and null is returned.
            if (!pane_hooks_.formula_menu) return nullptr;
            pane_hooks_.formula_menu(*menu, nullptr);
            return menu;
        }
        // Any other id gets no drop-down menu.
        default: return nullptr;
    }
}

void WaveformWindow::show_context_menu(const QPoint& global) {
    QMenu menu(this);
    MenuCallbacks callbacks;
    callbacks.enabled = [this](int id) { return dispatcher_.enabled(Receiver::Waveform, id); };
    callbacks.checked = [this](int id) { return dispatcher_.checked(id); };
    callbacks.trigger = [this](int id) { dispatcher_.dispatch(Receiver::Waveform, id); };
    // The window menu, unlike the amplitude drop-down, also shows check marks.
    fill_menu(menu, find_context_menu(kWindowContextMenu)->entries, callbacks);
    menu.exec(global);
}

}  // namespace kro
