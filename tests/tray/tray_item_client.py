#!/usr/bin/python3
"""Reads and drives a StatusNotifier item on the session bus as a tray host does.

  tray_item_client.py items           the items the watcher has registered, one a line
  tray_item_client.py pid ITEM        the process id behind ITEM (as the watcher names it)
  tray_item_client.py of PID          the registered item of that process; exit 1 when it has none
  tray_item_client.py labels ITEM     the top-level texts of the item's D-Bus menu ("-" for a line)
  tray_item_client.py click ITEM TEXT clicks the top-level menu item with that text
The menu is read whole (GetLayout 0 -1 []), as the AppIndicator extension reads it. Exit 1 when
the bus, the item or the menu item is not there.
"""
import sys

import dbus

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"


def split(item):
    """"SERVICE/PATH", "SERVICE@PATH" (as GNOME's extension lists an item given by its path) or a
    bare service, whose item is at the usual path, into its two parts."""
    slash = item.find("/")
    if slash < 0:
        return item, "/StatusNotifierItem"
    return item[:slash].rstrip("@"), item[slash:]


def registered(bus):
    watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher")
    return [str(i) for i in watcher.Get(WATCHER, "RegisteredStatusNotifierItems",
                                        dbus_interface=PROPS)]


def process_of(bus, item):
    daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    return int(daemon.GetConnectionUnixProcessID(split(item)[0], dbus_interface="org.freedesktop.DBus"))


def top_level(bus, item):
    service, path = split(item)
    menu_path = bus.get_object(service, path).Get(ITEM, "Menu", dbus_interface=PROPS, timeout=10)
    menu = bus.get_object(service, menu_path)
    _revision, root = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU,
                                     timeout=10)
    return menu, list(root[2])


def text(entry):
    return "-" if entry[1].get("type") == "separator" else str(entry[1].get("label", ""))


def main(args):
    bus = dbus.SessionBus()
    if args[0] == "items":
        for item in registered(bus):
            print(item)
    elif args[0] == "pid":
        print(process_of(bus, args[1]))
    elif args[0] == "of":
        mine = [i for i in registered(bus) if process_of(bus, i) == int(args[1])]
        if not mine:
            return 1
        print(mine[0])
    elif args[0] == "labels":
        for entry in top_level(bus, args[1])[1]:
            print(text(entry))
    elif args[0] == "click":
        menu, entries = top_level(bus, args[1])
        entry = next((e for e in entries if text(e) == args[2]), None)
        if entry is None:
            return 1
        menu.Event(entry[0], "clicked", dbus.String("", variant_level=1), dbus.UInt32(0),
                   dbus_interface=MENU, timeout=10)
    else:
        return 2
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except dbus.DBusException as error:
        print(error, file=sys.stderr)
        sys.exit(1)
