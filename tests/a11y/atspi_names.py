"""Reads a running program's window through AT-SPI, prints its tree and fails when a control
that takes the keyboard has no name, or when the list, the labels or the message are not seen.
Usage: atspi_names.py <application name>"""
import sys
import time

import pyatspi


def find_application(name, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.3)
    return None


def walk(node, depth, seen):
    try:
        role = node.getRoleName()
        name = node.name or ""
        states = node.getState()
    except Exception:  # a node that went away while reading
        return
    seen.append((node, role, name, states))
    print("%s%s %r%s" % ("  " * depth, role, name, " focusable" if states.contains(pyatspi.STATE_FOCUSABLE) else ""))
    if role in ("table", "table cell"):
        return  # the rows are checked through the table interface
    for child in node:
        if child is not None:
            walk(child, depth + 1, seen)


def main():
    app = find_application(sys.argv[1])
    if app is None:
        print("the application did not appear on the accessibility bus")
        return 1
    seen = []
    walk(app, 0, seen)
    failures = []
    for node, role, name, states in seen:
        showing = states.contains(pyatspi.STATE_SHOWING)
        if states.contains(pyatspi.STATE_FOCUSABLE) and showing and not name.strip():
            failures.append("focusable %s without a name" % role)

    names = {(role, name) for _, role, name, _ in seen}
    expected = [("push button", "About LanSeeker"), ("push button", "Minimize"), ("push button", "Close"),
                ("push button", "Search"), ("text", "Search text"), ("check box", "DHCP"),
                ("text", "IP Address"), ("text", "Password"), ("push button", "Hide device settings"),
                ("label", "Exporting succeeded.")]
    for role_name in expected:
        if role_name not in names:
            failures.append("no %s named %r" % role_name)

    tables = [node for node, role, _, _ in seen if role == "table"]
    if not tables:
        failures.append("the device list is not seen as a table")
    else:
        table = tables[0].queryTable()
        headers = [table.getColumnDescription(column) for column in range(table.nColumns)]
        print("table: %d rows, columns %r" % (table.nRows, headers))
        if table.nRows != 2 or "IP Address" not in headers:
            failures.append("the table shows %d rows and columns %r" % (table.nRows, headers))
        else:
            column = headers.index("IP Address")
            cell = table.getAccessibleAt(0, column)
            if cell is None or cell.name != "198.18.1.10":
                failures.append("the first row's IP cell reads %r" % (cell.name if cell else None))

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


sys.exit(main())
