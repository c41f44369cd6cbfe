#!/usr/bin/python3
# Reads the window through the real AT-SPI bridge, as a screen reader does, and checks what
# it finds: the window, the grid as a table of the 5,028 records with its headers and the
# cells' text, the data panel as a tree with levels, the plot's controls, the menus, where
# the focus ends after Down from the search box, that a menu's title is focused apart from
# its first item, and that a typed query announces the new result count as a text change
# and, once the typing pauses, as one notification. Run by scripts/screen-reader-check.sh
# inside its own X server and session bus.
# Usage: screen-reader-check.py <program>
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

failures = []
notes = []


def check(condition, what):
    print(("ok      " if condition else "FAILED  ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def pump(seconds):
    """Lets the bus deliver events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def wait_for(probe, seconds, step=0.1):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = probe()
        except Exception:  # the tree changes under us while the program starts
            found = None
        if found:
            return found
        pump(step)
    return None


def find(node, predicate, depth=0, skip_tables=True):
    """The first node under node the predicate accepts (tables are not entered)."""
    if predicate(node):
        return node
    if depth > 12 or (skip_tables and depth > 0 and node.getRole() == pyatspi.ROLE_TABLE):
        return None
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        found = find(child, predicate, depth + 1, skip_tables)
        if found:
            return found
    return None


def find_all(node, predicate, depth=0, out=None):
    out = [] if out is None else out
    if predicate(node):
        out.append(node)
    if depth > 12 or node.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE):
        return out
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            find_all(child, predicate, depth + 1, out)
    return out


def has(node, state):
    return node.getState().contains(state)


def role(node, r):
    return node is not None and node.getRole() == r


def press(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def type_text(text):
    for char in text:
        press(ord(char))
        pump(0.05)


def main():
    program = sys.argv[1]
    env = dict(os.environ)
    env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", QT_QPA_PLATFORM="xcb")
    app_process = subprocess.Popen([program], env=env)
    try:
        run_checks(app_process)
    finally:
        app_process.terminate()
        try:
            app_process.wait(10)
        except subprocess.TimeoutExpired:
            app_process.kill()
    for note in notes:
        print("note    " + note)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all screen-reader checks passed")
    return 0


def run_checks(app_process):
    def application():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            candidate = desktop.getChildAtIndex(i)
            if candidate is not None and candidate.name == os.path.basename(sys.argv[1]):
                return candidate
        return None

    app = wait_for(application, 30)
    if not check(app is not None, "the program is on the accessibility bus"):
        return
    frame = wait_for(lambda: find(app, lambda n: role(n, pyatspi.ROLE_FRAME)), 10)
    check(frame is not None and frame.name == "Tavro Mouse Fibroblast Proteomics", "the window is a named frame")
    grid = wait_for(lambda: find(frame, lambda n: role(n, pyatspi.ROLE_TABLE) and n.name == "Proteins"), 20)
    if not check(grid is not None, "the grid is a table named Proteins"):
        return
    for part in (lambda: check_grid(grid), lambda: check_data_panel(frame), lambda: check_plot(frame),
                 lambda: check_menus(frame), lambda: check_status(frame), lambda: check_menu_title(frame),
                 lambda: check_focus_and_count(frame, grid)):
        try:
            part()
        except Exception as error:  # a missing interface is a failed check, not a crash
            check(False, "reading went wrong: %s: %s" % (type(error).__name__, error))


def check_grid(grid):
    table = grid.queryTable()
    check(table.nRows == 5028, "the table has 5,028 rows (has %d)" % table.nRows)
    check(table.nColumns >= 3, "the table has the grid's columns (%d)" % table.nColumns)
    header = table.getColumnHeader(1)
    check(role(header, pyatspi.ROLE_TABLE_COLUMN_HEADER) and header.name == "Gene Names",
          "column 1's header is 'Gene Names'")
    cell = table.getAccessibleAt(0, 1)
    check(role(cell, pyatspi.ROLE_TABLE_CELL) and cell.name != "", "cell (0, 1) is a named table cell")
    text = cell.queryText()
    check(text.getText(0, -1) == cell.name and text.characterCount == len(cell.name),
          "cell (0, 1) has the Text interface with its shown text")
    first = table.getAccessibleAt(0, 0)
    row_header = table.getRowHeader(0)
    check(row_header is not None and row_header.name != "" and row_header.name == first.name,
          "row 0's header is its index cell (%r)" % (row_header.name if row_header else None))
    # Every kind of child answers its row and column through the table.
    for row, col in ((0, 0), (0, 1), (7, 2), (table.nRows - 1, table.nColumns - 1)):
        index = table.getIndexAt(row, col)
        check(table.getRowAtIndex(index) == row and table.getColumnAtIndex(index) == col,
              "child %d answers row %d, column %d" % (index, row, col))
    check(table.getColumnAtIndex(1) == 1 and table.getRowAtIndex(1) == -1, "a header cell answers its column")


def check_data_panel(frame):
    panel = find(frame, lambda n: n.name == "Data panel" and n.getRole() in (pyatspi.ROLE_PANEL, pyatspi.ROLE_FRAME))
    check(role(panel, pyatspi.ROLE_PANEL), "the docked data panel is a panel of the window, not a frame")
    tree = find(frame, lambda n: role(n, pyatspi.ROLE_TREE))
    if not check(tree is not None and tree.name == "Protein details", "the data panel is a tree named Protein details"):
        return
    check("Table" not in tree.get_interfaces(), "the tree is no flat table")
    levels = {}
    wrong = []

    def walk(node, level):
        for i in range(node.childCount):
            item = node.getChildAtIndex(i)
            levels[level] = levels.get(level, 0) + 1
            parent_node = item.childCount > 0
            if has(item, pyatspi.STATE_EXPANDABLE) != parent_node or has(item, pyatspi.STATE_EXPANDED) != parent_node:
                wrong.append(item.name)
            if item.getLocalizedRoleName() != "tree item" or item.name == "":
                wrong.append(item.name)
            walk(item, level + 1)

    walk(tree, 1)
    check(levels.get(1, 0) > 5 and levels.get(2, 0) > 5, "the tree's items have levels (%r)" % levels)
    check(not wrong, "only items with children are expandable and expanded (%r)" % wrong[:3])


def check_plot(frame):
    panel = find(frame, lambda n: n.name == "Plot" and n.getRole() in (pyatspi.ROLE_PANEL, pyatspi.ROLE_FRAME))
    check(role(panel, pyatspi.ROLE_PANEL), "the plot panel is a panel of the window, not a frame")
    names = sorted(n.name for n in find_all(frame, lambda n: role(n, pyatspi.ROLE_COMBO_BOX)))
    wanted = ["Plot kind", "X axis", "Y axis"]
    check(all(name in names for name in wanted), "the plot's combo boxes are named %r (%r)" % (wanted, names))
    check(set(names) <= set(wanted) | {"Ontology", "Measure"},
          "every combo box is named for what it chooses (%r)" % names)
    stats = find(frame, lambda n: n.name == "Statistics")
    check(stats is not None and stats.description != "", "the plot's statistics expose their text")


def check_menus(frame):
    items = find_all(frame, lambda n: n.getRole() in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_BOX,
                                                        pyatspi.ROLE_RADIO_BUTTON)
                     and n.parent is not None and n.parent.getRole() == pyatspi.ROLE_POPUP_MENU)
    check(len(items) > 30, "the menus hold their items (%d)" % len(items))
    check(not [i.name for i in items if "&" in i.name], "no menu item name holds a '&'")
    lost = [i.name for i in items if i.parent.getChildAtIndex(i.getIndexInParent()) != i]
    check(not lost, "every menu item knows its place in its menu (%r)" % lost[:3])
    menus = find_all(frame, lambda n: role(n, pyatspi.ROLE_POPUP_MENU))
    check(menus and all(m.name for m in menus), "every menu is named (%r)" % [m.name for m in menus][:8])
    toggles = [i for i in items if i.name in ("Plot", "Descending")]
    check(len(toggles) == 2 and all(role(t, pyatspi.ROLE_CHECK_BOX) for t in toggles),
          "toggle items that are off read as check boxes")


def check_status(frame):
    search = find(frame, lambda n: role(n, pyatspi.ROLE_TEXT) and n.name == "Search")
    labels = [r.getTarget(0).name for r in search.getRelationSet()
              if r.getRelationType() == pyatspi.RELATION_LABELLED_BY] if search else []
    check(labels == ["Search for"], "the search box is labelled 'Search for' (%r)" % labels)


def check_menu_title(frame):
    """Orca drops a focus gain that a newer one follows in its queue: the title's focus must
    come apart from the first item's, or the title is never read."""
    heard = []

    def hear(event):
        try:
            heard.append((time.monotonic(), event.type, event.detail1, event.source.getRole(),
                          event.source.name, event.source.parent.getRole()))
        except Exception:
            pass

    search = find(frame, lambda n: role(n, pyatspi.ROLE_TEXT) and n.name == "Search")
    events = ("object:state-changed:focused", "object:state-changed:showing")
    pyatspi.Registry.registerEventListener(hear, *events)
    title = item = None
    closed = 0
    for _ in range(5):
        search.queryComponent().grabFocus()
        wait_for(lambda: has(search, pyatspi.STATE_FOCUSED), 5)
        heard.clear()
        pyatspi.Registry.generateKeyboardEvent(64, None, pyatspi.KEY_PRESS)  # Alt_L
        press(ord("v"))
        pyatspi.Registry.generateKeyboardEvent(64, None, pyatspi.KEY_RELEASE)
        pump(1.0)
        gained = [h for h in heard if h[1].endswith(":focused") and h[2] == 1]
        title = next((h for h in gained if h[3] == pyatspi.ROLE_MENU_ITEM and h[5] == pyatspi.ROLE_MENU_BAR), None)
        item = next((h for h in gained if h[5] == pyatspi.ROLE_POPUP_MENU), None)
        shown = [h[0] for h in heard if h[1].endswith(":showing") and h[3] == pyatspi.ROLE_POPUP_MENU and h[2] == 1]
        hidden = [h[0] for h in heard if h[1].endswith(":showing") and h[3] == pyatspi.ROLE_POPUP_MENU and h[2] == 0]
        press(0xFF1B)  # Escape: closes the menu
        press(0xFF1B)  # and leaves the bar
        pump(0.5)
        if title and item:
            break
        # A window manager may close a menu the moment it maps (the window's own activation
        # comes in between); that is no fault of the program, so try again.
        if shown and hidden and hidden[0] - shown[0] < 0.1:
            closed += 1
            continue
        break
    pyatspi.Registry.deregisterEventListener(hear, *events)
    if not (title and item) and closed:
        notes.append("the window manager closed the View menu as it opened, %d time(s): title not checked" % closed)
        return
    if check(title is not None and item is not None and title[4] == "View",
             "Alt+V focuses the View title, then the menu's first item (%r, %r)"
             % (title[4] if title else None, item[4] if item else None)):
        check(item[0] - title[0] >= 0.1, "the first item's focus comes %.2f s after the title's" % (item[0] - title[0]))


def check_focus_and_count(frame, grid):
    heard = []

    def hear(event):
        try:
            if event.type.startswith("object:state-changed:") and event.detail1 != 1:
                return
            heard.append((event.type, event.source.getRole(), event.source.name, event.any_data))
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(hear, "object:state-changed:focused", "focus:",
                                           "object:text-changed:insert", "object:state-changed:showing")
    pump(0.5)
    search = find(frame, lambda n: role(n, pyatspi.ROLE_TEXT) and n.name == "Search")
    search.queryComponent().grabFocus()
    wait_for(lambda: has(search, pyatspi.STATE_FOCUSED), 5)
    heard.clear()
    press(0xFF54)  # Down
    pump(1.0)
    focused = [h for h in heard if h[0].startswith("object:state-changed:focused")]
    last = focused[-1] if focused else None
    check(last is not None and last[1] == pyatspi.ROLE_TABLE_CELL,
          "after Down from the search box the focus ends on a cell (%r)" % (last[:3] if last else None,))
    press(0xFF52)  # Up: back to the search box
    pump(0.3)
    search.queryComponent().grabFocus()
    wait_for(lambda: has(search, pyatspi.STATE_FOCUSED), 5)
    heard.clear()
    type_text("kinase")
    status = find(frame, lambda n: role(n, pyatspi.ROLE_STATUS_BAR))
    count = None
    end = time.monotonic() + 10
    while time.monotonic() < end and count is None:
        pump(0.2)
        for kind, source_role, name, data in heard:
            if kind.startswith("object:text-changed:insert") and source_role == pyatspi.ROLE_LABEL and \
                    any(ch.isdigit() for ch in str(data)) and status is not None and \
                    find(status, lambda n: n.name == name) is not None:
                count = str(data)
    check(count is not None, "typing a query sends the new result count as a text change (%r)" % count)
    pump(1.5)  # the typing has paused
    notices = [name for kind, source_role, name, data in heard
               if kind.startswith("object:state-changed:showing") and source_role == pyatspi.ROLE_NOTIFICATION]
    check(len(notices) == 1 and count is not None and notices[0] == count.strip(),
          "the count is announced once, as a notification, when the typing pauses (%r)" % notices)
    pyatspi.Registry.deregisterEventListener(hear, "object:state-changed:focused", "focus:",
                                             "object:text-changed:insert", "object:state-changed:showing")


if __name__ == "__main__":
    sys.exit(main())
