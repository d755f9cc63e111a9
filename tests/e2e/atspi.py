#!/usr/bin/python3
"""What a screen reader learns of the console through AT-SPI (pyatspi), for tests/e2e/accessibility.sh.

  atspi.py tree APP      one line per object of the application APP that is showing:
                         depth, role, name, states (focused, active), tab-separated
  atspi.py watch APP     prints each name change, focus gain and appearance of APP's objects as
                         it comes, "name<TAB>role<TAB>new name", "focus<TAB>role<TAB>name" or
                         "shown<TAB>role<TAB>name", until killed
"""
import sys

import pyatspi


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            return app
    return None


def tree(name):
    app = application(name)
    if app is None:
        sys.exit(f"no application {name} on the accessibility bus")

    def walk(node, depth):
        states = node.getState()
        if depth > 0 and not states.contains(pyatspi.STATE_SHOWING):
            return
        flags = [flag for flag, state in (("focused", pyatspi.STATE_FOCUSED), ("active", pyatspi.STATE_ACTIVE))
                 if states.contains(state)]
        print(f"{depth}\t{node.getRoleName()}\t{node.name}\t{','.join(flags)}")
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                walk(child, depth + 1)

    walk(app, 0)


def watch(name):
    def heard(event):
        try:
            source = event.source
            if source.getApplication().name != name:
                return
            if event.type.startswith("object:property-change:accessible-name"):
                print(f"name\t{source.getRoleName()}\t{source.name}", flush=True)
            elif event.type.startswith("object:state-changed:focused") and event.detail1:
                print(f"focus\t{source.getRoleName()}\t{source.name}", flush=True)
            elif event.type.startswith("object:state-changed:showing") and event.detail1:
                print(f"shown\t{source.getRoleName()}\t{source.name}", flush=True)
        except Exception:  # an object gone before it was asked about
            pass

    pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name",
                                           "object:state-changed:focused", "object:state-changed:showing")
    print("listening", flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    {"tree": tree, "watch": watch}[sys.argv[1]](sys.argv[2])
