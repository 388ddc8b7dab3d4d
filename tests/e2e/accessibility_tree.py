#!/usr/bin/python3
"""Reads a running program's windows as a screen reader does, through AT-SPI.

  accessibility_tree.py APP tree [--wait S] [--expect ROLE:NAME ...]
      Prints every shown object of APP's windows as "role 'name'", indented by depth.
      Fails (exit 1) on a shown control without a name: one that can take the focus,
      offers an action, or has a control's role; each is printed as the path of roles
      that leads to it. Fails (exit 3) when an expected "role:name" is not shown.
  accessibility_tree.py APP focused [--wait S]
      Prints the object with the keyboard's focus as "role: name" (empty: none).
  accessibility_tree.py APP press ROLE:NAME [--wait S]
      Does the "Press" action (else the first) of the shown object with that role and name.

APP is the application's name as AT-SPI lists it. Exit 2: no such application, or no
such object to press, within the wait (default 10 s).
"""
import sys
import time

import pyatspi

# Roles whose objects a user works, named or not.
CONTROL_ROLES = {
    "push button", "toggle button", "check box", "radio button", "combo box", "menu item",
    "check menu item", "radio menu item", "menu", "page tab", "link", "entry", "text",
    "password text", "spin button", "slider", "scroll bar", "list item", "table cell",
    "table column header", "tree item",
}


def states(node):
    state = node.getState()
    return state.contains(pyatspi.STATE_SHOWING), state.contains(pyatspi.STATE_FOCUSABLE), \
        state.contains(pyatspi.STATE_FOCUSED)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def application(name, wait):
    """The application with its windows, once it has one."""
    deadline = time.monotonic() + wait
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            try:
                if app.name == name and app.childCount > 0:
                    return app
            except Exception:  # an application that went away while being read
                pass
        if time.monotonic() > deadline:
            return None
        time.sleep(0.25)


def walk(node, path, visit):
    """Calls visit(node, path) for every shown object below node, depth first."""
    for child in children(node):
        try:
            shown = states(child)[0]
        except Exception:
            continue
        if not shown:
            continue
        visit(child, path)
        walk(child, path + [child.getRoleName()], visit)


def tree(app, expected):
    unnamed = []
    seen = set()

    def visit(node, path):
        role, name = node.getRoleName(), node.name
        _, focusable, focused = states(node)
        doings = [a for a in actions(node) if a != "SetFocus"]
        print("  " * len(path) + f"{role} '{name}'" + (" (focus)" if focused else "")
              + (f" [{node.description}]" if node.description else ""))
        seen.add(f"{role}:{name}")
        if not name.strip() and (focusable or doings or role in CONTROL_ROLES):
            unnamed.append(" > ".join(path + [role]))

    walk(app, [app.getRoleName()], visit)
    for path in unnamed:
        print("unnamed: " + path)
    missing = [e for e in expected if e not in seen]
    for entry in missing:
        print("missing: " + entry)
    return 1 if unnamed else 3 if missing else 0


def focused(app):
    found = []

    def visit(node, path):
        if states(node)[2]:
            found.append(f"{node.getRoleName()}: {node.name}")

    walk(app, [], visit)
    # A dialog keeps its focused state while a control inside it has the focus.
    print(found[-1] if found else "")
    return 0


def press(app, target, wait):
    deadline = time.monotonic() + wait
    while True:
        found = []

        def visit(node, path):
            if not found and f"{node.getRoleName()}:{node.name}" == target:
                found.append(node)

        walk(app, [], visit)
        if found:
            names = actions(found[0])
            found[0].queryAction().doAction(names.index("Press") if "Press" in names else 0)
            return 0
        if time.monotonic() > deadline:
            print("not shown: " + target)
            return 2
        time.sleep(0.25)


def main(arguments):
    if len(arguments) < 2:
        print(__doc__)
        return 2
    name, command, rest = arguments[0], arguments[1], arguments[2:]
    wait = 10.0
    expected = []
    operands = []
    while rest:
        word = rest.pop(0)
        if word == "--wait" and rest:
            wait = float(rest.pop(0))
        elif word == "--expect":
            while rest and not rest[0].startswith("--"):
                expected.append(rest.pop(0))
        else:
            operands.append(word)
    app = application(name, wait)
    if app is None:
        print("no application " + name)
        return 2
    if command == "tree":
        return tree(app, expected)
    if command == "focused":
        return focused(app)
    if command == "press" and operands:
        return press(app, operands[0], wait)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
