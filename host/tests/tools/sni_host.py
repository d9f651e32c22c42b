#!/usr/bin/python3
"""A headless StatusNotifierItem watcher and host for end-to-end tests.

It owns org.kde.StatusNotifierWatcher on the session bus, so applications see
a tray, and lets a test look at the registered items and act on them as a
panel would. It reads one JSON request per line on standard input and answers
one JSON line each on standard output:

  {"cmd": "items"}                          -> {"ok": [{"item", "tooltip", "menu", "icon"}]}
  {"cmd": "menu", "item": ITEM}             -> {"ok": [{"id", "label", "enabled"}]}
  {"cmd": "click", "item": ITEM, "label": L} -> {"ok": null}  (the menu entry is chosen)
  {"cmd": "activate", "item": ITEM}         -> {"ok": null}  (a left click on the icon)

Failures answer {"err": "..."}. "ready" is printed once the watcher is up.
"""

import json
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPERTIES = "org.freedesktop.DBus.Properties"

WATCHER_INTROSPECTION = """<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg name="interface" type="s" direction="in"/><arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="GetAll">
      <arg name="interface" type="s" direction="in"/><arg name="values" type="a{sv}" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg name="data" type="s" direction="out"/></method>
  </interface>
</node>
"""


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        self._bus = bus
        self.items = []  # "bus name" + "object path"
        self._name = dbus.service.BusName(WATCHER, bus, do_not_queue=True)
        super().__init__(self._name, "/StatusNotifierWatcher")
        bus.add_signal_receiver(
            self._owner_changed, "NameOwnerChanged", "org.freedesktop.DBus"
        )

    def _owner_changed(self, name, _old, new):
        if new:
            return
        for item in [i for i in self.items if split_item(i)[0] == name]:
            self.items.remove(item)
            self.StatusNotifierItemUnregistered(item)

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        if service.startswith("/"):
            item = sender + service
        else:
            item = service + "/StatusNotifierItem"
        if item not in self.items:
            self.items.append(item)
            self.StatusNotifierItemRegistered(item)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, _service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, item):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, item):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    def _properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    # Qt reads IsStatusNotifierHostRegistered through the introspection data,
    # which dbus-python would write without the properties.
    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, out_signature="s")
    def Introspect(self):
        return WATCHER_INTROSPECTION

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, _interface, name):
        return self._properties()[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, _interface):
        return self._properties()


def split_item(item):
    slash = item.index("/")
    return item[:slash], item[slash:]


class Panel:
    """What a tray panel does with the items: read them, open menus, click."""

    def __init__(self, bus, watcher):
        self._bus = bus
        self._watcher = watcher

    def _object(self, item):
        name, path = split_item(item)
        return self._bus.get_object(name, path, introspect=False)

    def _property(self, item, name):
        return self._object(item).Get(ITEM, name, dbus_interface=PROPERTIES)

    def items(self):
        listed = []
        for item in self._watcher.items:
            tooltip = self._property(item, "ToolTip")
            pixmaps = self._property(item, "IconPixmap")
            listed.append(
                {
                    "item": item,
                    "tooltip": str(tooltip[2]),
                    "menu": str(self._property(item, "Menu")),
                    "icon": [
                        {"width": int(w), "height": int(h), "argb": list(bytes(data))}
                        for w, h, data in pixmaps
                    ],
                }
            )
        return listed

    def _menu(self, item):
        name, _path = split_item(item)
        menu_path = str(self._property(item, "Menu"))
        return self._bus.get_object(name, menu_path, introspect=False)

    def menu(self, item):
        menu = self._menu(item)
        menu.AboutToShow(0, dbus_interface=MENU)
        _revision, layout = menu.GetLayout(
            0, -1, dbus.Array([], signature="s"), dbus_interface=MENU
        )
        entries = []
        for child in layout[2]:
            entry_id, props, _children = child
            if props.get("type") == "separator" or props.get("visible", True) is False:
                continue
            entries.append(
                {
                    "id": int(entry_id),
                    "label": str(props.get("label", "")).replace("_", ""),
                    "enabled": bool(props.get("enabled", True)),
                }
            )
        return entries

    def click(self, item, label):
        for entry in self.menu(item):
            if entry["label"] == label:
                self._menu(item).Event(
                    entry["id"],
                    "clicked",
                    dbus.Int32(0, variant_level=1),
                    dbus.UInt32(int(time.time())),
                    dbus_interface=MENU,
                )
                return None
        raise LookupError(f"no menu entry {label!r} in {item}")

    def activate(self, item):
        self._object(item).Activate(0, 0, dbus_interface=ITEM)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    panel = Panel(bus, watcher)
    commands = {
        "items": lambda _r: panel.items(),
        "menu": lambda r: panel.menu(r["item"]),
        "click": lambda r: panel.click(r["item"], r["label"]),
        "activate": lambda r: panel.activate(r["item"]),
    }

    def answer(line):
        try:
            request = json.loads(line)
            return {"ok": commands[request["cmd"]](request)}
        except Exception as error:  # every failure goes back to the test
            return {"err": f"{type(error).__name__}: {error}"}

    def on_input(source, _condition):
        line = source.readline()
        if not line:
            loop.quit()
            return False
        print(json.dumps(answer(line)), flush=True)
        return True

    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    print("ready", flush=True)
    loop.run()


if __name__ == "__main__":
    main()
