// Part of the fixture of the source-list check.
