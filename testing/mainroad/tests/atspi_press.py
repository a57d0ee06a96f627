#!/usr/bin/env python3
# Presses a control of a running program the way an assistive tool does: through the desktop's
# accessibility layer (the registry on AT_SPI_BUS_ADDRESS), never at a place on the screen.
#
#   atspi_press.py --pid PID [--role ROLE] (--name NAME | --description TEXT) [--action ACTION]
#   atspi_press.py --pid PID [--role ROLE] --list
#
# With --list nothing is pressed. With a role, the names of the program's shown and enabled controls
# of that role ("label" for the texts of its windows and alerts) are written to standard output, one a
# line; without one, every shown element of its windows that has a name, its role and name apart by a
# tab. The status is 0 (2 when the program is not on the accessibility bus yet).
#
# The control is the one shown and enabled control of the program's windows whose role and name
# (or description, a button's tool tip) are the ones given; its action ACTION ("toggle" selects a table's
# cell) is done in place of its press. Exit status: 0 pressed, 2 no such control
# (yet), 3 more than one, 4 the control has no press action or refused it. What was seen is written
# to standard error.

import argparse
import sys

import pyatspi


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--role")
    parser.add_argument("--name")
    parser.add_argument("--description")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--action")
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

    if args.list and args.role is None:
        def shown(node):
            return node is not None and node.name and node.getState().contains(pyatspi.STATE_SHOWING)

        for app in apps:
            for node in pyatspi.findAllDescendants(app, shown):
                print("%s\t%s" % (node.getRoleName(), node.name.replace("\n", " ")))
        return 0
    if args.list:
        for app in apps:
            for n in pyatspi.findAllDescendants(
                app, lambda n: n is not None and n.getRoleName() == args.role and usable(n)
            ):
                print(" ".join(n.name.split()))
        return 0
    if args.role is None:
        args.role = "push button"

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
    wanted_actions = (args.action.lower(),) if args.action else ("press", "click")
    for i, name in enumerate(names):
        if name.lower() in wanted_actions:
            return 0 if action.doAction(i) else 4
    print("the control has no %s action: %r" % ("/".join(wanted_actions), names), file=sys.stderr)
    return 4


if __name__ == "__main__":
    sys.exit(main())
