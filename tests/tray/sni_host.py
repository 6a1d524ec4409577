#!/usr/bin/python3
"""A StatusNotifierWatcher and host of the test's own, on the session bus of dbus-run-session.

Starts the program (settings say: in the tray, ticks of 0.5 s), waits for its item, reads
IconPixmap and ToolTip as the ticks go by, reads the command menu the item offers as a D-Bus menu
and chooses a command from it as a host that draws the menu itself does, then calls ContextMenu
and Activate the way a panel does and checks on the X display that the menu opens where the host
said and the window comes back. With "late", the watcher starts only after the program, and goes
away again while the program is in the tray. Usage: sni_host.py VESMO WORKDIR [late]. Prints PASS
or FAIL lines; exit 0 when all pass.
"""
import os
import re
import signal
import subprocess
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
PROPS = "org.freedesktop.DBus.Properties"
MENU = "com.canonical.dbusmenu"
failures = []


def check(ok, what, detail=""):
    print(("PASS: " if ok else "FAIL: ") + what + ("" if ok else " (" + str(detail) + ")"), flush=True)
    if not ok:
        failures.append(what)
    return ok


def pump_until(seconds, condition):
    """Serves the bus until condition() holds or the time is up."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        if condition():
            return True
        context.iteration(False)
        time.sleep(0.02)
    return condition()


def call(proxy, method, *args, interface=ITEM, seconds=10):
    """Calls without blocking the bus: the program may call the watcher meanwhile."""
    result = []
    getattr(proxy, method)(*args, dbus_interface=interface,
                           reply_handler=lambda *r: result.append(("ok", r)),
                           error_handler=lambda e: result.append(("error", e)))
    if not pump_until(seconds, lambda: result):
        raise RuntimeError("no answer to %s" % method)
    kind, value = result[0]
    if kind == "error":
        raise value
    return value[0] if len(value) == 1 else (value or None)


def prop(item, name):
    return call(item, "Get", ITEM, name, interface=PROPS)


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        self.items = []
        self.name = dbus.service.BusName(WATCHER, bus)
        super().__init__(bus, "/StatusNotifierWatcher")

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # Items give their bus name or their object path; the host needs both parts.
        entry = (service if service.startswith(":") or "." in service else sender, sender)
        self.items.append(entry)
        self.StatusNotifierItemRegistered(entry[0])

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    # Qt reads the watcher's properties through an interface built from introspection.
    @dbus.service.method("org.freedesktop.DBus.Introspectable", out_signature="s")
    def Introspect(self):
        return """<node><interface name="org.kde.StatusNotifierWatcher">
<method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
<method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
<signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
<property name="RegisteredStatusNotifierItems" type="as" access="read"/>
<property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
<property name="ProtocolVersion" type="i" access="read"/>
</interface><interface name="org.freedesktop.DBus.Properties">
<method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
<arg type="v" direction="out"/></method>
<method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
</interface></node>"""

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array([i[0] for i in self.items], signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }


def x_tree():
    return subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout


def window_at(x, y):
    """A mapped top-level window of the program whose upper left corner is at x, y."""
    for line in x_tree().splitlines():
        m = re.search(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$", line)
        if m and (int(m.group(3)), int(m.group(4))) == (x, y) and int(m.group(1)) > 40:
            return line.strip()
    return None


def main_windows():
    # By title and class: Qt's hidden leader window shares the title.
    return [line.split()[0] for line in x_tree().splitlines()
            if '"Vesmo": ("vesmo" "Vesmo")' in line]


def main_window_viewable():
    for window in main_windows():
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
        if "IsViewable" in info:
            return True
    return False


def pixmaps(item):
    return {int(w): bytes(data) for w, h, data in prop(item, "IconPixmap")}


def pixel(data, size, x, y):
    i = 4 * (y * size + x)
    return data[i:i + 4]  # A, R, G, B


def check_crisp(table):
    """22 px holds the 16 px picture unscaled, centred on clear pixels."""
    base = table.get(16)
    if not check(base is not None and len(base) == 16 * 16 * 4, "IconPixmap has the 16 px picture",
                 sorted(table)):
        return
    # Panels that shrink the largest picture to their 22 px slot (waybar, xfce4-panel) get it as
    # it is: nothing larger is offered.
    check(sorted(table) == [16, 22], "IconPixmap offers 16 and 22 px, nothing larger", sorted(table))
    for size in (22,):
        data = table.get(size)
        if not check(data is not None and len(data) == size * size * 4, "IconPixmap has %d px" % size,
                     sorted(table)):
            continue
        k = size // 16
        pad = (size - 16 * k) // 2
        wrong = 0
        for y in range(size):
            for x in range(size):
                sx, sy = x - pad, y - pad
                inside = 0 <= sx < 16 * k and 0 <= sy < 16 * k
                want = pixel(base, 16, sx // k, sy // k) if inside else b"\0\0\0\0"
                wrong += pixel(data, size, x, y) != want
        check(wrong == 0, "%d px: whole factor %d, centred with %d clear pixels" % (size, k, pad),
              "%d pixels differ" % wrong)


def label(entry):
    """An item of a D-Bus menu layout (id, properties, children) by its text; "-" for a line."""
    return "-" if entry[1].get("type") == "separator" else str(entry[1].get("label", ""))


def top_labels(bus, sender, path):
    menu = bus.get_object(sender, path)
    revision, root = call(menu, "GetLayout", 0, 1, dbus.Array(["label", "type"], signature="s"),
                          interface=MENU)
    return [label(entry) for entry in root[2]]


def choose(bus, sender, path, name):
    """Clicks a top-level item of the D-Bus menu by its text, as a host does."""
    menu = bus.get_object(sender, path)
    revision, root = call(menu, "GetLayout", 0, 1, dbus.Array([], signature="s"), interface=MENU)
    entry = next((e for e in root[2] if label(e) == name), None)
    if check(entry is not None, "the D-Bus menu has " + name, [label(e) for e in root[2]]):
        call(menu, "Event", entry[0], "clicked", dbus.Int32(0), dbus.UInt32(0), interface=MENU)


def check_dbus_menu(bus, sender, path):
    """The window's command menu as a D-Bus menu: read, left alone, then clicked from the host."""
    menu = bus.get_object(sender, path)
    # Hosts call these by their signatures; QtDBus leaves out what it cannot marshal.
    xml = str(call(menu, "Introspect", interface="org.freedesktop.DBus.Introspectable"))
    members = ["GetLayout", "GetGroupProperties", "GetProperty", "Event", "EventGroup",
               "AboutToShow", "AboutToShowGroup", "LayoutUpdated", "ItemsPropertiesUpdated",
               "ItemActivationRequested"]
    check(all('name="%s"' % m in xml for m in members) and 'type="(ia{sv}av)"' in xml and
          'type="a(isvu)"' in xml and 'type="a(ia{sv})"' in xml,
          "the D-Bus menu has every method and signal of its interface",
          [m for m in members if 'name="%s"' % m not in xml])
    updates = []
    bus.add_signal_receiver(lambda revision, parent: updates.append(int(revision)),
                            signal_name="LayoutUpdated", dbus_interface=MENU, bus_name=sender,
                            path=path)
    revision, root = call(menu, "GetLayout", 0, -1, dbus.Array([], signature="s"), interface=MENU)
    top = list(root[2])
    names = [label(entry) for entry in top]
    # In the tray, a host that opens the menu on a click (GNOME) gets the way back first.
    check(names[:5] == ["ウィンドウを表示", "-", "Vesmo ver 2.6", "-", "インターフェース"] and
          names[-3:] == ["ヘルプ", "トレイに格納", "終了"],
          "in the tray the D-Bus menu starts with ウィンドウを表示, then the window's commands in order",
          names)
    graph = next((entry for entry in top if label(entry) == "グラフモード"), None)
    if not check(graph is not None and graph[1].get("children-display") == "submenu" and
                 len(graph[2]) == 7, "グラフモード is a submenu of the seven styles", graph):
        return
    styles = {label(entry): entry for entry in graph[2]}
    check(all(e[1].get("toggle-type") == "radio" for e in styles.values()) and
          [name for name, e in styles.items() if e[1].get("toggle-state") == 1] == ["棒グラフ"] and
          all(e[1].get("toggle-state") in (0, 1) for e in styles.values()),
          "the styles are one radio group: each a radio item, the style in use on, the others off",
          {name: (e[1].get("toggle-type"), e[1].get("toggle-state")) for name, e in styles.items()})
    check(sorted(name for name, e in styles.items() if not e[1].get("visible", True)) ==
          sorted(["波形グラフ", "星形"]), "the styles the window hides are offered hidden",
          {name: e[1].get("visible") for name, e in styles.items()})
    # Ticks go by (0.5 s each) while the menu stays as it is: nothing to announce.
    pump_until(2, lambda: False)
    check(not updates, "an unchanged menu announces nothing as the ticks go by", updates)

    line = styles["折れ線グラフ"]
    call(menu, "Event", line[0], "clicked", dbus.Int32(0), dbus.UInt32(0), interface=MENU)
    check(pump_until(5, lambda: updates), "a command chosen on the host changes the menu, announced")
    after, submenu = call(menu, "GetLayout", graph[0], 1,
                          dbus.Array(["label", "toggle-state"], signature="s"), interface=MENU)
    checked = [label(e) for e in submenu[2] if e[1].get("toggle-state") == 1]
    check(checked == ["折れ線グラフ"] and after > revision,
          "the chosen style now carries the check mark, in a later revision",
          (checked, int(revision), int(after)))


def main():
    vesmo, work = sys.argv[1], sys.argv[2]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    late = sys.argv[3:] == ["late"]
    watcher = None if late else Watcher(bus)
    host_name = dbus.service.BusName("org.kde.StatusNotifierHost-%d" % os.getpid(), bus)

    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    program = subprocess.Popen([vesmo], cwd=work, env=env, stderr=open(work + "/vesmo.err", "w"))
    try:
        if late:
            run_late(bus, program)
        else:
            run(bus, watcher, program, work)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    del host_name
    return 1 if failures else 0


def run_late(bus, program):
    """A panel that starts after the program gets its item; one that goes away for good while
    the program is in the tray gives the window back."""
    # Started for the tray with no tray at all: the window stays minimised, where it can be reached.
    if not check(pump_until(20, lambda: main_windows() or program.poll() is not None) and
                 main_windows(), "the program comes up without any tray", "exit %s" % program.poll()):
        return
    def waits_minimised():
        for window in main_windows():
            props = subprocess.run(["xprop", "-id", window, "WM_STATE", "_NET_WM_STATE"],
                                   capture_output=True, text=True).stdout
            if "window state: Iconic" in props and "_NET_WM_STATE_ABOVE" in props:
                return True
        return False
    check(pump_until(10, waits_minimised),
          "started for the tray with no tray, the window waits minimised, still above the others",
          [subprocess.run(["xprop", "-id", w, "WM_STATE", "_NET_WM_STATE"], capture_output=True,
                          text=True).stdout for w in main_windows()])
    watcher = Watcher(bus)
    if not check(pump_until(15, lambda: watcher.items), "a watcher that starts later gets the item"):
        return
    service, sender = watcher.items[0]
    item = bus.get_object(sender, "/StatusNotifierItem")
    check(str(prop(item, "Menu")) != "/NO_DBUSMENU", "the late item offers its menu too")
    call(item, "Activate", 20, 20)
    check(pump_until(10, main_window_viewable), "Activate brings back the window minimised outside the tray")

    subprocess.run(["xdotool", "windowminimize", main_windows()[0]])
    check(pump_until(10, lambda: not main_window_viewable()), "minimised now, the window goes to the tray")
    watcher.remove_from_connection()
    bus.release_name(WATCHER)
    watcher.name = None
    check(pump_until(15, main_window_viewable), "the tray gone for good, the window comes back")
    check(program.poll() is None, "the program still runs")
    program.send_signal(signal.SIGTERM)
    check(pump_until(15, lambda: program.poll() is not None), "the program ends on SIGTERM")


def run(bus, watcher, program, work):
    if not check(pump_until(20, lambda: watcher.items or program.poll() is not None) and watcher.items,
                 "the program registers its item with the watcher", "exit %s" % program.poll()):
        return
    service, sender = watcher.items[0]
    item = bus.get_object(sender, "/StatusNotifierItem")
    counts = {"NewIcon": 0, "NewToolTip": 0}
    for name in counts:
        bus.add_signal_receiver(lambda name=name: counts.__setitem__(name, counts[name] + 1),
                                signal_name=name, dbus_interface=ITEM, bus_name=sender)
    check(prop(item, "Status") == "Active", "the item is active")
    check(not prop(item, "ItemIsMenu"), "a click is not the menu")

    # In the tray from the start: the live picture and the tip, read as the ticks go by.
    tips = []

    def read_tip():
        icon, pictures, title, text = prop(item, "ToolTip")
        if str(title):
            tips.append(str(title))
        return bool(tips)

    # Added without a tip, the icon gets one at the first tick; then read across some ticks
    # (0.5 s each). How often it changes after that depends on the machine's traffic.
    start = time.monotonic()
    check(pump_until(15, lambda: read_tip() and counts["NewToolTip"] >= 1 and
                     time.monotonic() - start > 2),
          "ToolTip is filled at the first tick and announced",
          "tips %s, NewToolTip %d" % (tips[-1:], counts["NewToolTip"]))
    check(all(t.startswith("全データ量／受信：") and "／送信：" in t for t in tips),
          "the tip carries the byte totals in Japanese", tips[-1:])
    # Screen readers, and GNOME's extension at every new picture, read the description.
    description = str(prop(item, "IconAccessibleDesc"))
    check(description.startswith("全データ量／受信：") and
          str(prop(item, "AttentionAccessibleDesc")) == description,
          "the item's accessible description is the tip", description)
    live = pixmaps(item)
    check_crisp(live)
    # The colour picture is opaque: in network byte order alpha leads every pixel.
    check(16 in live and all(live[16][i] == 255 for i in range(0, len(live[16]), 4)),
          "IconPixmap is ARGB in network byte order (alpha first, opaque)")
    check(not main_window_viewable(), "started in the tray, the window is not shown")

    # GNOME's AppIndicator extension shows no item without a D-Bus menu.
    path = str(prop(item, "Menu"))
    if check(path.startswith("/") and path != "/NO_DBUSMENU",
             "the item offers its command menu as a D-Bus menu", path):
        check_dbus_menu(bus, sender, path)

    # ContextMenu where a panel at the bottom right would put it, far from the pointer.
    subprocess.run(["xdotool", "mousemove", "5", "5"])
    call(item, "ContextMenu", 610, 330)
    found = []
    check(pump_until(10, lambda: found.append(window_at(610, 330)) or found[-1]),
          "ContextMenu opens the menu with its corner at the host's coordinates", x_tree())
    subprocess.run(["xdotool", "key", "Escape"])
    pump_until(5, lambda: window_at(610, 330) is None)

    icons_before = counts["NewIcon"]
    choose(bus, sender, path, "ウィンドウを表示")
    check(pump_until(10, main_window_viewable), "ウィンドウを表示 from the host's menu brings the window back")
    check(pump_until(5, lambda: counts["NewIcon"] > icons_before and pixmaps(item)[16] != live[16]),
          "the icon shows the program's picture again once the window is back")
    check(pump_until(5, lambda: top_labels(bus, sender, path)[:1] == ["Vesmo ver 2.6"]),
          "with the window shown the D-Bus menu is the window's menu alone",
          top_labels(bus, sender, path)[:3])

    subprocess.run(["xdotool", "windowminimize", main_windows()[0]])
    check(pump_until(10, lambda: not main_window_viewable()), "minimised again, the window goes to the tray")
    check(pump_until(5, lambda: top_labels(bus, sender, path)[:1] == ["ウィンドウを表示"]),
          "back in the tray, the D-Bus menu offers ウィンドウを表示 again", top_labels(bus, sender, path)[:3])
    call(item, "Activate", 20, 20)
    check(pump_until(10, main_window_viewable), "Activate brings the window back")
    check(program.poll() is None, "the program still runs")

    program.send_signal(signal.SIGTERM)
    check(pump_until(15, lambda: program.poll() is not None), "the program ends on SIGTERM")
    ini = os.path.join(work, "vesmo0.ini")
    text = open(ini, "rb").read().decode("cp932") if os.path.exists(ini) else ""
    check(re.search(r"^minimized=0\r?$", text, re.M) is not None,
          "closed with its window shown, the program stores minimized=0", text[-200:])
    check(re.search(r"^graph_mode=0\r?$", text, re.M) is not None,
          "the style chosen from the host's menu is stored", text[:200])


if __name__ == "__main__":
    sys.exit(main())
