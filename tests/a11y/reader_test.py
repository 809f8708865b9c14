#!/usr/bin/python3
"""What a screen reader finds in the running program.

Starts the real program on a copy of a roster, reads its accessibility tree
through AT-SPI as a screen reader does, and checks that every field, the
search box and the lists carry their own names, that the character list shows
its lines as items and its selection, and that the selection and the focus
follow the keys. Run it inside its own session bus (dbus-run-session) on a
display: see CMakeLists.txt beside it.

Usage: reader_test.py PROGRAM ROSTER
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

# The names the form's boxes must carry, in no particular order: each field
# by its label, the search box by its group.
FIELD_NAMES = sorted([
    "First Name", "Middle Name", "Last Name", "Nick Name", "Age", "Birthdate",
    "Gender", "Preference", "Race/Species", "Eye Color", "Hair Color",
    "Original Story", "Significant Partner", "Notes", "Search",
])

failures = []


def check(ok, what):
    print(("ok      " if ok else "FAILED  ") + what, flush=True)
    if not ok:
        failures.append(what)


def walk(obj, depth=0):
    """Every object under obj, but not the items of a list that manages its
    descendants (a reader asks for those one by one)."""
    yield obj
    if depth > 30 or obj.getState().contains(pyatspi.STATE_MANAGES_DESCENDANTS):
        return
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def find_app(pid, deadline):
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid and app.childCount > 0:
                return app
        time.sleep(0.3)
    return None


def wait_for(condition, seconds):
    """Polls condition while the events that come in are delivered."""
    deadline = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def states(obj):
    return obj.getState()


def focused_object(app):
    return next((o for o in walk(app) if states(o).contains(pyatspi.STATE_FOCUSED)), None)


# The keyboard and pointer of the X server, as a person's (AT-SPI's own key
# synthesis does not reach a virtual display).
def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], timeout=10, check=True)


def run(program, roster):
    work = tempfile.mkdtemp(prefix="tvkr-reader-")
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
               NO_AT_BRIDGE="0", GTK_MODULES="gail:atk-bridge")
    copy = os.path.join(work, os.path.basename(roster))
    shutil.copy(roster, copy)
    proc = subprocess.Popen([program, copy], env=env, cwd=work)
    try:
        app = find_app(proc.pid, time.monotonic() + 40)
        check(app is not None, "the program shows up on the accessibility bus")
        if app is None:
            return
        # The list is filled once the window is up.
        wait_for(lambda: any(o.getRole() == pyatspi.ROLE_LIST and o.childCount > 0 for o in walk(app)), 20)
        everything = list(walk(app))

        boxes = [o for o in everything if o.getRole() == pyatspi.ROLE_TEXT]
        names = sorted(o.name for o in boxes)
        check(names == FIELD_NAMES, "every field and the search box carry their label: %s" % names)
        first = next((o for o in boxes if o.name == "First Name"), None)

        buttons = [o for o in everything if o.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        check(buttons and all(b.name for b in buttons), "every button has a name")
        tables = [o for o in everything if o.getRole() == pyatspi.ROLE_TABLE]
        check([t.name for t in tables] == ["Search By"], "the Search By list is named")

        lists = [o for o in everything if o.getRole() == pyatspi.ROLE_LIST]
        check([l.name for l in lists] == ["Character List"], "the character list is a list with its name")
        if not lists:
            return
        chars = lists[0]
        count_label = next((o for o in everything if o.getRole() == pyatspi.ROLE_LABEL and o.name.isdigit()), None)
        check(count_label is not None and chars.childCount == int(count_label.name) and chars.childCount > 2,
              "the list has an item for each character (%d)" % chars.childCount)
        items = [chars.getChildAtIndex(i) for i in range(chars.childCount)]
        check(all(i.getRole() == pyatspi.ROLE_LIST_ITEM and i.name for i in items),
              "each item is a list item named by its line")
        check([i.getIndexInParent() for i in items] == list(range(len(items))), "each item knows its place")
        order = [i.name.replace("'", "").lower() for i in items]
        check(order == sorted(order), "the items come in the list's order: %s" % [i.name for i in items])

        selection = chars.querySelection()
        check(selection.nSelectedChildren == 1 and selection.getSelectedChild(0).name == items[0].name
              and states(items[0]).contains(pyatspi.STATE_SELECTED),
              "the first line is selected and shown as selected")
        check(first is not None and items[0].name.endswith(first.queryText().getText(0, -1)),
              "the form shows the selected character")

        # The keys, as a person types them.
        events = []
        listener = lambda e: events.append((e.type, e.source.name if e.source else "", e.detail1,
                                            e.any_data.name if hasattr(e.any_data, "name") else None))
        kinds = ["object:active-descendant-changed", "object:state-changed:selected",
                 "object:selection-changed", "object:state-changed:focused"]
        pyatspi.Registry.registerEventListener(listener, *kinds)
        check(chars.queryComponent().grabFocus(), "the list takes the focus")
        check(wait_for(lambda: states(chars).contains(pyatspi.STATE_FOCUSED), 10), "the list has the focus")
        check(wait_for(lambda: any(e[0] == "object:active-descendant-changed" and e[3] == items[0].name
                                   for e in events), 10),
              "on focus the list announces its selected line")
        # Without a window manager the keyboard goes to the window under the
        # pointer.
        x, y, w, h = chars.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        xdotool("mousemove", x + w // 2, y + h - 5)
        time.sleep(0.3)
        events.clear()
        xdotool("key", "Down")
        check(wait_for(lambda: selection.nSelectedChildren == 1
                       and selection.getSelectedChild(0).getIndexInParent() == 1, 10),
              "Down selects the second line")
        check(states(items[1]).contains(pyatspi.STATE_SELECTED) and states(items[1]).contains(pyatspi.STATE_FOCUSED)
              and not states(items[0]).contains(pyatspi.STATE_SELECTED),
              "the second line is selected and focused, the first no longer selected")
        check(wait_for(lambda: any(e[0] == "object:active-descendant-changed" and e[3] == items[1].name for e in events)
                       and any(e[0] == "object:selection-changed" for e in events)
                       and ("object:state-changed:selected", items[0].name, 0, None) in events, 10),
              "the change is announced: %s" % events)
        check(wait_for(lambda: items[1].name.endswith(first.queryText().getText(0, -1)), 10),
              "the form shows the newly selected character")

        xdotool("key", "Tab")
        check(wait_for(lambda: getattr(focused_object(app), "name", None) == "Search", 10),
              "Tab goes from the list to the search box")
        pyatspi.Registry.deregisterEventListener(listener, *kinds)
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    # Never hang: a bus or a program that stops answering fails the test.
    signal.signal(signal.SIGALRM, lambda *_: sys.exit("FAILED  no answer within 100 s"))
    signal.alarm(100)
    run(sys.argv[1], sys.argv[2])
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
