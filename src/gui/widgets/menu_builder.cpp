/*
 * Turns command-map entries into Qt menus and chooses the pictures of tool-bar buttons. fill_menu
 * walks the entries with a stack of open menus. It gives each action its command number as data
 * and connects its triggered signal to the trigger callback. It hooks each menu's aboutToShow so
 * the enabled and checked callbacks are asked again at every opening. command_icon tries the
 * Breeze resource file, which is registered on first use, and falls back to a drawn glyph when the
 * theme gives no usable picture for the command.
 */
#include "gui/widgets/menu_builder.hpp"

#include <QAction>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <map>

namespace kro {

namespace {

void refresh_on_open(QMenu& menu, const MenuCallbacks& callbacks) {
    // The lambda copies the callbacks so they outlive the caller's argument, and uses the menu as
    // context object so the connection ends when the menu is destroyed. It walks only the menu's
    // direct actions; each submenu gets its own connection.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, callbacks] {
        for (QAction* action : menu.actions()) {
            // Separators carry no command, and a submenu's action stands for its child menu, which
            // is refreshed by its own hook.
            if (action->isSeparator() || action->menu()) continue;
            const int id = action->data().toInt();
            const CommandInfo* info = find_command(id);
            // Without an enabled callback every command item is enabled; the command number was
            // stored as the action's data by fill_menu.
            action->setEnabled(callbacks.enabled ? callbacks.enabled(id) : true);
            // Check marks are set only for commands find_command knows and for actions made
            // checkable when they were built; the others keep their state.
            if (info && callbacks.checked && action->isCheckable()) action->setChecked(callbacks.checked(id));
        }
    });
}

}  // namespace

void fill_menu(QMenu& menu, const std::vector<MenuEntry>& entries, const MenuCallbacks& callbacks) {
    // The back of the stack is the menu that new entries go into: a Submenu entry pushes its child
    // and EndSubmenu pops it. Example: Command, Submenu, Command, EndSubmenu, Command puts the
    // first and last commands in menu and the middle one in the child.
    std::vector<QMenu*> stack = {&menu};
    for (const auto& entry : entries) {
        QMenu* current = stack.back();
        switch (entry.kind) {
            case MenuEntry::Separator: current->addSeparator(); break;
            case MenuEntry::Submenu: {
                QMenu* sub = current->addMenu(QString::fromUtf8(entry.text.data(), static_cast<qsizetype>(entry.text.size())));
                refresh_on_open(*sub, callbacks);
                stack.push_back(sub);
                break;
            }
            case MenuEntry::EndSubmenu:
                // An unmatched EndSubmenu never pops the top menu itself.
                if (stack.size() > 1) stack.pop_back();
                break;
            case MenuEntry::Command: {
                const std::string_view text = entry_text(entry);
                QAction* action = current->addAction(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
                action->setData(entry.id);
                action->setStatusTip(QString::fromStdString(command_prompt(entry.id)));
                action->setToolTip(QString::fromStdString(command_tool_tip(entry.id)));
                // An item is checkable when the entry starts checked or the command is a toggle;
                // its checked state is then refreshed on each opening.
                action->setCheckable(entry.checked || is_toggle_command(entry.id));
                action->setChecked(entry.checked);
                const int id = entry.id;
                // Only the trigger function is copied into the slot, since callbacks is a
                // reference that need not outlive the menu; an empty trigger makes the item do
                // nothing.
                auto trigger = callbacks.trigger;
                QObject::connect(action, &QAction::triggered, current, [trigger, id] {
                    if (trigger) trigger(id);
                });
                break;
            }
        }
    }
    // The top menu's own hook is added last; its submenus got theirs when they were created.
    refresh_on_open(menu, callbacks);
}

namespace {

// The Breeze icon theme as a Qt resource file (Debian package
// breeze-icon-theme-rcc); its SVG icons need Qt's SVG icon engine
// (libqt6svg6). Registered once, on the first icon asked for.
constexpr const char* kIconResource = "/usr/share/icons/breeze/breeze-icons.rcc";

bool icon_set_available() {
    // A function-local static: registration is tried only on the first call, and its result,
    // success or failure, is reused afterwards without a retry.
    static const bool registered = QResource::registerResource(QString::fromLatin1(kIconResource));
    return registered;
}

}  // namespace

const char* command_icon_name(int id) {
    // Command numbers mapped to icon names of the Breeze theme; several commands share a name. An
    // unlisted number gives null.
    static const std::map<int, const char*> names = {
        // Waveforms
        {33110, "document-new"}, {32701, "view-list-details"}, {32711, "compass"}, {32723, "crosshairs"},
        {32733, "measure"}, {32772, "database-index"}, {33080, "flag"}, {32712, "tag"}, {33135, "edit-clear"},
        {606, "view-refresh"}, {32704, "view-filter"}, {33145, "labplot-xy-equation-curve"},
        {32737, "kt-remove-filters"}, {32735, "zoom-fit-best"}, {33023, "edit-undo"}, {33209, "view-sort-ascending"},
        {33020, "arrow-down"}, {33019, "arrow-up"}, {33017, "arrow-left"}, {33018, "arrow-right"},
        {33056, "align-vertical-center"}, {33015, "zoom-in-y"}, {33016, "zoom-out-y"}, {33022, "zoom-out-x"},
        {33021, "zoom-in-x"}, {32774, "distribute-vertical"}, {33057, "view-calendar-timeline"},
        {33169, "transform-scale"}, {19, "configure"},
        // Map
        {33041, "office-chart-area"}, {33043, "map-globe"}, {33044, "map-flat"}, {117, "zoom-out"}, {116, "zoom-in"},
        {104, "zoom-original"}, {121, "arrow-down"}, {120, "arrow-up"}, {119, "arrow-left"}, {118, "arrow-right"},
        {33185, "document-properties"},
        // Phase list
        {32729, "list-add"}, {32715, "document-save-as"}, {32719, "document-open"}, {33055, "document-export"},
        {32731, "vcs-push"}, {32732, "vcs-pull"}, {33194, "document-import"}, {33036, "edit-delete"},
        // Workbench
        {33082, "window-new"}, {33147, "tools-wizard"}, {33117, "document-open"}, {33116, "document-save"},
        {33092, "zoom-in-y"}, {33091, "zoom-out-y"}, {33098, "zoom-out-x"}, {33097, "zoom-in-x"},
        {33086, "zoom-original"}, {33087, "arrow-down"}, {33088, "arrow-up"}, {33089, "arrow-left"},
        {33090, "arrow-right"}, {33099, "view-object-histogram-logarithmic"}, {33108, "window-pin"},
    };
    const auto it = names.find(id);
    return it == names.end() ? nullptr : it->second;
}

namespace {

// The icon from the theme's 22- and 16-pixel action folders, or null.
QIcon theme_icon(int id) {
    const char* name = command_icon_name(id);
    if (!name || !icon_set_available()) return {};
    QIcon icon;
    // Both sizes are added when present, so the icon can choose between them for the size it is
    // drawn at.
    for (const char* size : {"22", "16"}) {
        const QString path = QString(":/actions/%1/%2.svg").arg(QLatin1String(size), QLatin1String(name));
        if (QFile::exists(path)) icon.addFile(path);
    }
    // Without Qt's SVG support the files give no picture: use the glyphs.
    if (icon.isNull() || icon.pixmap(16, 16).isNull()) return {};
    return icon;
}

// A short glyph drawn for the command: the fallback without the theme.
QIcon glyph_icon(int id) {
    // Short texts for the commands that have a tool-bar picture; a command missing here gets "?".
    static const std::map<int, const char*> glyphs = {
        {33110, "N"},  {32701, "S"},  {32711, "Az"}, {32723, "H"},  {32733, "A"},  {32772, "DB"}, {33080, "E"},
        {32712, "P"},  {33135, "[]"}, {32731, "W"},  {32732, "R"},  {606, "~"},    {32704, "F"},  {33145, "f"},
        {32737, "x"},  {32735, "#"},  {33023, "<<"}, {33209, "So"}, {33020, "v"},  {33019, "^"},  {33017, "<"},
        {33018, ">"},  {33056, "C"},  {33015, "+|"}, {33016, "-|"}, {33022, "-"},  {33021, "+"},  {32774, "=A"},
        {33057, "=T"}, {33169, "=S"}, {19, "O"},     {33041, "Rl"}, {33043, "Co"}, {33044, "M"},  {117, "-"},
        {116, "+"},    {104, "1"},    {121, "v"},    {120, "^"},    {119, "<"},    {118, ">"},    {33185, "H"},
        {32729, "+L"}, {32715, "SL"}, {32719, "L"},  {33055, "71"}, {33194, "I"},  {33036, "D"},  {33082, "+W"},
        {33147, "f"},  {33117, "L"},  {33116, "S"},  {33092, "+|"}, {33091, "-|"}, {33098, "-"},  {33097, "+"},
        {33086, "1"},  {33087, "v"},  {33088, "^"},  {33089, "<"},  {33090, ">"},  {33099, "lg"}, {33108, "Fx"},
        {57651, "="},  {57652, "||"}, {57650, "C"},  {32705, "W"},  {32708, "P"},  {33105, "D"},  {32707, "M"},
    };
    // A 16 x 15 transparent pixmap with the text centred in bold 10-pixel type in dark blue.
    QPixmap pixmap(16, 15);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0, 0, 127));
    const auto it = glyphs.find(id);
    p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, QString::fromLatin1(it != glyphs.end() ? it->second : "?"));
    // Painting is ended before the pixmap is wrapped in the icon.
    p.end();
    return QIcon(pixmap);
}

}  // namespace

QIcon command_icon(int id) {
    // The glyph path always yields a non-null icon, so every command gets a picture.
    if (QIcon icon = theme_icon(id); !icon.isNull()) return icon;
    return glyph_icon(id);
}


}  // namespace kro
