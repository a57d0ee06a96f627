#!/usr/bin/env python3
# Presses a control of a running program the way an assistive tool does: through the desktop's
# accessibility layer (the registry on AT_SPI_BUS_ADDRESS), never at a place on the screen.
#
#   atspi_press.py --pid PID [--role ROLE] (--name NAME | --description TEXT)
#   atspi_press.py --pid PID [--role ROLE] --list
#
# The control is the one shown and enabled control of the program's windows whose role and name
# (or description, a button's tool tip) are the ones given. Exit status: 0 pressed, 2 no such control
# (yet), 3 more than one, 4 the control has no press action or refused it. What was seen is written
# to standard error. With --list, the names of the shown and enabled controls of the role are
# written to standard output, one a line, and nothing is pressed (exit status 2 when the program has
# no accessible application).

import argparse
import sys

import pyatspi


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--role", default="push button")
    parser.add_argument("--name")
    parser.add_argument("--description")
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()
    if not args.list and (args.name is None) == (args.description is None):
        parser.error("give one of --name and --description")

    desktop = pyatspi.Registry.getDesktop(0)
    apps = [a for a in desktop if a is not None and a.get_process_id() == args.pid]
    if not apps:
        print("no accessible application of process %d" % args.pid, file=sys.stderr)
        return 2

    def usable(node):
        states = node.getState()
        return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_SENSITIVE)

    def wanted(node):
        if node is None or node.getRoleName() != args.role:
            return False
        text = node.name if args.name is not None else node.description
        return text == (args.name if args.name is not None else args.description) and usable(node)

    if args.list:
        for app in apps:
            for node in pyatspi.findAllDescendants(
                app, lambda n: n is not None and n.getRoleName() == args.role and usable(n)
            ):
                print(node.name)
        return 0

    found = []
    for app in apps:
        found += pyatspi.findAllDescendants(app, wanted)
    if len(found) != 1:
        seen = []
        for app in apps:
            seen += pyatspi.findAllDescendants(app, lambda n: n is not None and n.getRoleName() == args.role)
        print("%d matching controls; the %s controls are:" % (len(found), args.role), file=sys.stderr)
        for n in seen:
            print("  name %r description %r usable %s" % (n.name, n.description, usable(n)), file=sys.stderr)
        return 2 if not found else 3

    control = found[0]
    try:
        action = control.queryAction()
    except NotImplementedError:
        print("the control has no actions", file=sys.stderr)
        return 4
    names = [action.getName(i) for i in range(action.nActions)]
    for i, name in enumerate(names):
        if name.lower() in ("press", "click"):
            return 0 if action.doAction(i) else 4
    print("the control has no press action: %r" % names, file=sys.stderr)
    return 4


if __name__ == "__main__":
    sys.exit(main())
