// Loaded only into the tests' own headless gnome-shell. Unsafe mode opens Eval and the screenshot
// interface to the test; the virtual pointer clicks and drags through the shell's own input path,
// as a user's mouse would.
const { Clutter, GLib } = imports.gi;
const Main = imports.ui.main;
const PopupMenu = imports.ui.popupMenu;

let pointer = null;

function now() {
    return GLib.get_monotonic_time();
}

function rectOf(actor) {
    const [x, y] = actor.get_transformed_position();
    const [w, h] = actor.get_transformed_size();
    return [x, y, w, h].map(Math.round);
}

function labelOf(item) {
    if (item instanceof PopupMenu.PopupSeparatorMenuItem)
        return '-';
    return item.label ? item.label.text : '';
}

function ornamentName(item) {
    const found = Object.entries(PopupMenu.Ornament).find(([, value]) => value === item._ornament);
    return found ? found[0] : 'NONE';
}

var tools = {
    // True once the shell has started and shows the desktop rather than the overview, which it
    // opens at start-up.
    desktopShown() {
        if (Main.layoutManager._startingUp)
            return false;
        if (Main.overview.visible)
            Main.overview.hide();
        return !Main.overview.visible && !Main.overview.animationInProgress;
    },
    // The AppIndicator extension's button for the one item in the top bar, or null.
    indicator() {
        const role = Object.keys(Main.panel.statusArea).find(r => r.startsWith('appindicator-'));
        return role ? Main.panel.statusArea[role] : null;
    },
    // "X Y W H" of the indicator's picture on the screen.
    iconRect() {
        const indicator = this.indicator();
        return indicator ? rectOf(indicator).join(' ') : '';
    },
    menuOpen() {
        const indicator = this.indicator();
        return Boolean(indicator && indicator.menu.isOpen);
    },
    // The indicator menu's top-level items, or those of the submenu with that label.
    items(submenu) {
        let menu = this.indicator().menu;
        if (submenu)
            menu = menu._getMenuItems().find(item => labelOf(item) === submenu).menu;
        return menu._getMenuItems();
    },
    labels(submenu) {
        return this.items(submenu).map(labelOf).join('\n');
    },
    // Each item of a submenu as "LABEL ORNAMENT": how the shell marks its state.
    ornaments(submenu) {
        return this.items(submenu).map(item => `${labelOf(item)} ${ornamentName(item)}`).join('\n');
    },
    move(x, y) {
        pointer.notify_absolute_motion(now(), x, y);
    },
    press() {
        pointer.notify_button(now(), Clutter.BUTTON_PRIMARY, Clutter.ButtonState.PRESSED);
    },
    release() {
        pointer.notify_button(now(), Clutter.BUTTON_PRIMARY, Clutter.ButtonState.RELEASED);
    },
    click(x, y) {
        this.move(x, y);
        this.press();
        this.release();
    },
    clickActor(actor) {
        const [x, y, w, h] = rectOf(actor);
        this.click(x + Math.floor(w / 2), y + Math.floor(h / 2));
    },
    clickIndicator() {
        this.clickActor(this.indicator());
    },
    // Clicks the open menu's item with that label, at the top level or in the named submenu.
    clickItem(label, submenu) {
        this.clickActor(this.items(submenu).find(item => labelOf(item) === label));
    },
};

function init() {
    return {
        enable() {
            pointer = Clutter.get_default_backend().get_default_seat()
                .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
            global.vesmoTest = tools;
            global.context.unsafe_mode = true;
        },
        disable() {
            global.context.unsafe_mode = false;
            delete global.vesmoTest;
            pointer = null;
        },
    };
}
