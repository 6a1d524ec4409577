#!/usr/bin/python3
"""Evaluates a script in the session's gnome-shell (the tests' extension opens Eval).

  gnome_shell_eval.py SCRIPT       prints the value of SCRIPT (a string as it is, anything else as
                                   JSON); exit 1 on an error
  gnome_shell_eval.py --shot FILE  writes a screenshot of the whole screen to FILE (PNG)
In SCRIPT, `t` is the tests' extension's tools (tests/e2e/gnome_extension/extension.js).
"""
import json
import sys

import dbus


def main(args):
    bus = dbus.SessionBus()
    if args[0] == "--shot":
        shot = bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot")
        ok, _ = shot.Screenshot(False, False, args[1], dbus_interface="org.gnome.Shell.Screenshot",
                                timeout=20)
        return 0 if ok else 1
    shell = bus.get_object("org.gnome.Shell", "/org/gnome/Shell")
    ok, value = shell.Eval("const t = global.vesmoTest; " + args[0],
                           dbus_interface="org.gnome.Shell", timeout=20)
    try:
        decoded = json.loads(str(value))
    except ValueError:
        decoded = None
    print(decoded if isinstance(decoded, str) else value)
    return 0 if ok else 1


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except dbus.DBusException as error:
        print(error, file=sys.stderr)
        sys.exit(1)
